// Settings of dravent in ~/.config/dravent/settings (a wxFileConfig installed
// as wxConfigBase::Get()): group "Settings" with the historic value names,
// group "Tip" for the tip of the day.
#pragma once

namespace dravent::ui {

// Installs the config object and reads "Settings" into AppState().settings,
// clamping and completing the values.
void LoadSettings();
// Writes "Settings" back and flushes the file.
void SaveSettings();

}  // namespace dravent::ui
