/*
 * Joins file name and error text into one dialog message on two lines.
 */
#include "early_emulator/report.h"

#include "platform/dialogs.h"

namespace early {

void ReportFailedSave(const std::string& path, const std::string& error) {
  platform::dialogs().Message("ERROR - Cannot write file!  " + path + "\n" + error, "varnoss");
}

}  // namespace early
