// The status-bar progress display of dravent: a text and a bar over pane 0
// of the main frame's status bar and a busy cursor, shown while the document
// does long work. The window keeps repainting meanwhile; input waits until
// the work is done, and closing the frame is refused until then.
#pragma once

class wxFrame;

namespace dravent::ui {

// Makes the frame's status bar the document code's progress display.
void InstallProgressDisplay(wxFrame* frame);

}  // namespace dravent::ui
