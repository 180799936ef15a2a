#include "binary_editor/ui/registration.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include "common/atomic_file.h"

namespace dravent::ui {

namespace {

const char kType[] = "application/x-dravent-document";

bool Run(const std::vector<wxString>& command, wxString& report) {
  std::vector<const wchar_t*> args;
  for (const wxString& word : command) args.push_back(word.wc_str());
  args.push_back(nullptr);
  const long status = wxExecute(args.data(), wxEXEC_SYNC | wxEXEC_NOEVENTS);
  if (status == 0) return true;
  report += wxString::Format("\"%s\" failed (status %ld).\n", command[0] + " " + command[1], status);
  return false;
}

bool Write(const wxString& path, const std::string& text, wxString& report) {
  wxFileName::Mkdir(wxFileName(path).GetPath(), 0755, wxPATH_MKDIR_FULL);
  std::string error;
  if (suite::WriteFileAtomically(path.ToStdString(), text, &error)) return true;
  report += "Cannot write " + path + ": " + wxString::FromUTF8(error) + "\n";
  return false;
}

}  // namespace

bool RegisterBinFiles(wxString& report) {
  report.clear();
  wxString dataHome;
  if (!wxGetEnv("XDG_DATA_HOME", &dataHome) || dataHome.empty())
    dataHome = wxFileName::GetHomeDir() + "/.local/share";
  const wxString program = wxStandardPaths::Get().GetExecutablePath();
  const wxString desktop = dataHome + "/applications/dravent.desktop";
  const std::string entry =
      "[Desktop Entry]\nType=Application\nName=Dravent\nGenericName=Binary File Editor\n"
      "Comment=Views and edits raw binary files\nExec=\"" + program.ToStdString() + "\" %f\n"
      "Terminal=false\nMimeType=" + std::string(kType) + ";\nCategories=Development;Utility;\n";
  if (!Write(desktop, entry, report)) return false;

  const wxString typeFile = wxFileName::CreateTempFileName("dravent-document");
  const wxString typeXml = wxFileName(typeFile).GetPath() + "/dravent-document.xml";
  wxRemoveFile(typeFile);
  const std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
      "  <mime-type type=\"" + std::string(kType) + "\">\n"
      "    <comment>Hex Document</comment>\n"
      "    <glob pattern=\"*.bin\" weight=\"10\"/>\n"
      "  </mime-type>\n</mime-info>\n";
  if (!Write(typeXml, xml, report)) return false;
  const bool installed = Run({"xdg-mime", "install", "--mode", "user", "--novendor", typeXml}, report);
  wxRemoveFile(typeXml);
  if (!installed || !Run({"xdg-mime", "default", "dravent.desktop", kType}, report)) {
    report += "Is xdg-utils installed?";
    return false;
  }
  report = "Dravent now opens .bin files that no other program claims.\n\nDesktop entry: " + desktop +
           "\nDocument type: " + kType;
  return true;
}

}  // namespace dravent::ui
