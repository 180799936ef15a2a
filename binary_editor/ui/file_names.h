// File names between the window and the document code. On Linux a name is a
// string of bytes, in any encoding or none; the document code keeps it as
// bytes. wx holds it with the file-name conversion, which maps bytes that are
// not UTF-8 to private code points and back, so every name round-trips.
#pragma once

#include <string>

#include <wx/string.h>

#include "binary_editor/dravent_app.h"

namespace dravent::ui {

inline std::string FileNameBytes(const wxString& name) {
  const wxCharBuffer bytes = name.fn_str();
  return bytes.data() ? std::string(bytes.data(), bytes.length()) : std::string();
}

inline wxString FileNameString(const std::string& bytes) { return wxString(bytes.c_str(), *wxConvFileName); }

// A name (or a text holding one) for showing: bytes that are not UTF-8 show as U+FFFD.
inline wxString DisplayString(const std::string& bytes) { return wxString::FromUTF8(DisplayText(bytes)); }

}  // namespace dravent::ui
