// Headless console frames for the example run tests: the 2650 core runs a
// ROM image with no video, sound or input beyond what a test pokes into
// console memory.
//
// A frame is 312 lines of 28 processor steps, with 255 more steps on the
// first and on the last line. Sense (PSU bit 7) is cleared on line 0 and set
// on the last line (vertical blank). The character-line register $18FF reads
// $FF from line 0, $F0 + row (rows 0-12 and again 13-25) while a band of
// 26 rows of 8 lines starting at line 32 is drawn, and $FD after it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// Clears $0000-$7FFF, lays the image like the emulators (file $0000-$0FFF at
// $0000, $1000-$1FFF at $2000 and $4000, the rest from $4000) and resets the
// console with the shell running; the next frame starts at line 0.
void LoadRomImage(const std::vector<uint8_t>& image);

// Runs until `frames` more frames have ended or `stop` (checked after every
// processor step) holds; a later call goes on from that point of the frame.
// Gives the number of frames that ended.
int RunFrames(int frames, const std::function<bool()>& stop = {});
