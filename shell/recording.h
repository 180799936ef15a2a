// Input recordings (".rec"): the processor state and RAM at the start, the
// library game that runs, and the player's input as run-length entries, one
// each time the input changes. Playback restarts that library game from the
// recorded state and feeds the entries to the console input, looping at the
// end.
//
// Driven by the record button (`StartRecording`, `SaveRecordingDialog`), by
// `LoadFile` for ".rec" (`StartPlaybackOf`) and, once a frame at scanline
// 200, by the input step's hooks. Kept true: the buffer is only ever read
// below `EndPosition`, entry durations never pass 65,535 (longer stretches
// are split), and a file that cannot be played ends playback instead of
// being offered again every frame.
//
// File layout, numbers high byte first: 8 filler bytes, $FE, library index,
// register slots 0-7, IAR (2), Page, PSU, PSL, return stack (8 x 2), RAM
// $1800-$1AFF (768), entries, $FD, filler to a multiple of 1,024 bytes.
// Entry: flag (1 when a button byte follows), duration (2), direction byte,
// [button byte].
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "shell/input.h"

inline constexpr size_t kRecordingStateSize = 800;      // start state at the head of the buffer
inline constexpr size_t kRecordingBufferSize = 65025;   // room reserved when recording starts
inline constexpr size_t kPlaybackBufferSize = 520200;   // room reserved when playback loads
inline constexpr size_t kRecordingFileHead = 807;       // file bytes before the first entry
// Most bytes a recording keeps after its head (entries, end marker and
// filler); recording stops taking entries there and playback reads no more.
inline constexpr size_t kMaxRecordingData = 16u << 20;
inline constexpr int kMaxEntryDuration = 65535;
inline constexpr uint8_t kRecordingMarker = 0xFE;
inline constexpr uint8_t kRecordingEndMarker = 0xFD;

struct RecorderState {
  // Start state in the first 800 bytes, entries from offset 800.
  std::vector<uint8_t> Buffer;
  size_t EntryPosition = kRecordingStateSize;  // next entry to write or to play
  size_t EndPosition = kRecordingStateSize;    // end of the loaded playback data
  int FrameCounter = 0;       // frames since the last entry
  int Countdown = 0;          // frames left of the entry being played
  RecordedInput InForce;      // direction and button bytes in force
  RecordedInput Previous;     // last recorded frame's input
  bool Full = false;          // the recording reached kMaxRecordingData
  std::string PlaybackPath;   // the recording to play
  bool LoadFailed = false;    // the last load of PlaybackPath failed
};

extern RecorderState Recorder;

// Restores the start values of `Recorder` and frees its buffer.
void ResetRecorderState();

// Captures the start state (IAR, Page, PSU, PSL, registers, return stack and
// RAM $1800-$1AFF) into a fresh buffer; the input in force is the input of
// the frame just run, so nothing of an earlier recording carries over.
void StartRecording();

// Offers to save the recording that has just stopped, then frees the buffer;
// a recording without a single input change is dropped without a dialog, and
// the log says so.
void SaveRecordingDialog();

// The recording file of the buffer as it stands, closing entry included.
std::vector<uint8_t> RecordingFileBytes();

// Writes the recording file; false (logged, with the reason in `error`) when
// it could not be written, which leaves an old file as it was.
bool WriteRecording(const std::string& path, std::string* error = nullptr);

// Frees the recording buffer.
void FreeRecordingBuffer();

// Loads a recording and starts its library game from the recorded state;
// `Playback` becomes 1. A file that is too short, lacks the $FE marker, names
// no library game (0-53), holds no entries or ends inside an entry is not
// loaded: false, and `Playback` is 0.
bool LoadRecording(const std::string& path);

// `LoadFile` on a ".rec": keeps the path and sets `Playback` to 2.
void StartPlaybackOf(const std::string& path);

// The open dialog stops playback: no recorded input is left pending.
void ClearPlaybackCountdown();

// One frame of playback: the input in force this frame. Loops to the start
// at the end marker; ends playback (no input this frame) when the file
// cannot be played.
RecordedInput PlaybackStep();

// One frame of recording with this frame's input.
void RecordingStep(RecordedInput input);
