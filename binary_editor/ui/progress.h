// The status-bar progress display of dravent: a text and a bar over pane 0
// of the main frame's status bar and a busy cursor, shown while the document
// does long work. The window keeps repainting meanwhile; input waits until
// the work is done. A close asked for meanwhile stops an open at once and
// otherwise waits for the work's end; then the frame closes.
#pragma once

class wxFrame;

namespace dravent::ui {

// Makes the frame's status bar the document code's progress display.
void InstallProgressDisplay(wxFrame* frame);

}  // namespace dravent::ui
