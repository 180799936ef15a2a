/*
 * Moves the application settings between a local config file and AppState().settings. LoadSettings
 * comes first: it makes the folder, installs a wxFileConfig as the process-wide config object and
 * fills the settings from it. SaveSettings fetches that same global object and writes the values
 * back. Both set the config path back to the root when done, because the object is shared.
 */
#include "binary_editor/ui/settings_store.h"

#include <algorithm>

#include <wx/config.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include "binary_editor/dravent_app.h"
#include "binary_editor/ui/file_names.h"

namespace dravent::ui {

namespace {
wxString ConfigPath() {
  wxString base;
  // A variable that is set but empty counts as unset; otherwise the path would become
  // /dravent/settings at the file system root.
  if (!wxGetEnv("XDG_CONFIG_HOME", &base) || base.empty())
    base = wxFileName::GetHomeDir() + "/.config";
  return base + "/dravent/settings";
}
}  // namespace

void LoadSettings() {
  const wxString path = ConfigPath();
  // Missing parent folders are made too, with access for the owner alone, so the later Flush has a
  // folder to write into.
  wxFileName::Mkdir(wxFileName(path).GetPath(), 0700, wxPATH_MKDIR_FULL);
  auto* config = new wxFileConfig("dravent", wxEmptyString, path, wxEmptyString,
                                  wxCONFIG_USE_LOCAL_FILE);
  // Set hands back the previous config object and its ownership, so it is deleted here; on the
  // first load that may be null, which delete accepts.
  delete wxConfigBase::Set(config);
  auto& s = AppState().settings;
  config->SetPath("/Settings");
  // A stored 12 becomes 9 and a negative number becomes 0.
  s.mruLen = std::clamp(static_cast<int>(config->ReadLong("MRULen", 4)), 0, 9);
  s.toolbars = static_cast<int>(config->ReadLong("Toolbars", 12));
  s.defaultMode = static_cast<int>(config->ReadLong("DefaultMode", 0x80080));
  s.enablePasteText = static_cast<int>(config->ReadLong("EnablePasteText", 0));
  s.dataTip = static_cast<int>(config->ReadLong("DataTip", 74));
  s.showClipboardWizard = static_cast<int>(config->ReadLong("ShowClipboardWizard", 1));
  s.undoBufferSize = ClampUndoBufferSize(static_cast<int>(config->ReadLong("UndoBufferSize", 4096)));
  s.undoNotification = static_cast<int>(config->ReadLong("UndoNotification", 0));
  s.cursorPosIndicator = static_cast<int>(config->ReadLong("CursorPosIndicator", 0));
  s.bookmarkFile = static_cast<int>(config->ReadLong("BookmarkFile", 0));
  s.bookmarkFolder =
      WithTrailingSlash(FileNameBytes(config->Read("BookmarkFilePlacement", "./")));
  config->SetPath("/");
}

void SaveSettings() {
  // Passing false stops wxWidgets from creating a default config object when none is installed, so
  // saving before loading writes nothing.
  wxConfigBase* config = wxConfigBase::Get(false);
  if (config == nullptr) return;
  const auto& s = AppState().settings;
  config->SetPath("/Settings");
  config->Write("Toolbars", s.toolbars);
  config->Write("DataTip", s.dataTip);
  config->Write("DefaultMode", s.defaultMode);
  config->Write("EnablePasteText", s.enablePasteText);
  config->Write("ShowClipboardWizard", s.showClipboardWizard);
  config->Write("UndoBufferSize", s.undoBufferSize);
  config->Write("UndoNotification", s.undoNotification);
  config->Write("CursorPosIndicator", s.cursorPosIndicator);
  config->Write("BookmarkFile", s.bookmarkFile);
  config->Write("BookmarkFilePlacement", FileNameString(s.bookmarkFolder));
  config->Write("MRULen", s.mruLen);
  config->SetPath("/");
  config->Flush();
}

}  // namespace dravent::ui
