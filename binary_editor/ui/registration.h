// Registration of dravent with the desktop for its documents, done at every
// start (and again by the button on the Options dialog's General page): a
// desktop entry in the user's applications folder and the document type
// "application/x-dravent-document" ("Hex Document") as a MIME package in the
// user's data folder. The type takes the *.bin glob only while no other type
// in the user's or the shared MIME database holds it, and dravent is the
// program of its own type only, so no default the user chose changes.
//
// Nothing is written when all of it is in place already; a file of those
// names that dravent did not write is left alone. Files are written whole or
// not at all; the desktop's type cache is refreshed after the package changed.
// Plain C++: the program's folders and the refresh come in as arguments, so
// tests drive it on folders of their own.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace dravent::ui {

inline constexpr char kDocumentType[] = "application/x-dravent-document";

struct RegistrationPlaces {
  std::string dataHome;               // the user's data folder ($XDG_DATA_HOME)
  std::vector<std::string> dataDirs;  // the shared ones ($XDG_DATA_DIRS)
  std::string program;                // what the desktop entry starts
};

// The folders the desktop uses, from the environment, and this program.
RegistrationPlaces DesktopPlaces();

struct RegistrationResult {
  bool ok = true;            // false: something could not be written (error says what)
  bool wrote = false;        // a file was written
  bool holdsGlob = false;    // dravent's type holds *.bin
  std::string holder;        // the type that holds *.bin instead, if any
  std::string desktopEntry;  // where the entry and the package are
  std::string package;
  std::string error;
  std::string note;          // what the user may want to know besides
};

// Brings the type cache under a MIME folder up to date; false with a reason
// on failure. The default runs the desktop's update-mime-database.
using MimeRefresh = std::function<bool(const std::string& mimeFolder, std::string& error)>;
bool RunUpdateMimeDatabase(const std::string& mimeFolder, std::string& error);

RegistrationResult RegisterDocumentType(const RegistrationPlaces& places,
                                        const MimeRefresh& refresh = RunUpdateMimeDatabase);

// What the registration did, for a message to the user.
std::string RegistrationReport(const RegistrationResult& result);

}  // namespace dravent::ui
