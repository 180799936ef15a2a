// Tip of the Day: the tips in order and the "Tip" settings ("StartUp" 0 =
// show at start-up, "FilePos" the next tip's index) with the program's own
// tip index.
#pragma once

#include <string>

namespace dravent::dialogs {

struct TipState {
  int startUp = 0;  // "Tip"/"StartUp": non-zero = no tips at start-up
  int filePos = 0;  // "Tip"/"FilePos"
  int index = 0;    // the program's tip index, 0 at start
};
TipState& Tips();

// The tip at index (wrapping to the first after the last) and the index
// after it.
std::string GetNextTip(int& index);

}  // namespace dravent::dialogs
