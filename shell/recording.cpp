/*
 * Turns the console input of each frame into timed entries and plays such recordings back.
 * `RecordingStep` appends to `Recorder.Buffer` behind an 800-byte start state that
 * `StartRecording` must have laid down; `RecordingFileBytes` puts that state into the file's order
 * and adds the ending. A load sends the state straight to `Cpu` and `ConsoleMemory` and puts just
 * the entries in the buffer, where `PlaybackStep` walks them through `EntryPosition`. Recording
 * and playback share this one buffer, so starting to record or loading a file discards what was in
 * it.
 */
#include "shell/recording.h"

#include <algorithm>
#include <cstdio>

#include "cpu/cpu.h"
#include "platform/dialogs.h"
#include "platform/input.h"
#include "shell/display.h"
#include "shell/files.h"
#include "shell/library.h"
#include "shell/state.h"

RecorderState Recorder;

namespace {

constexpr int kRamStart = 0x1800;
constexpr int kRamLength = 0x300;     // $1800-$1AFF
constexpr size_t kFileBlock = 1024;
constexpr size_t kClosingAndEnd = 5;  // closing entry (4) and the end marker

// Start state at the head of the buffer.
constexpr size_t kStateIar = 0;
constexpr size_t kStatePage = 2;
constexpr size_t kStatePsu = 3;
constexpr size_t kStatePsl = 4;
constexpr size_t kStateRegisters = 5;
constexpr size_t kStateStack = 13;
constexpr size_t kStateRam = 29;

// The same fields in the file.
constexpr size_t kFileMarker = 8;
constexpr size_t kFileLibrary = 9;
constexpr size_t kFileRegisters = 10;
constexpr size_t kFileIar = 18;
constexpr size_t kFilePage = 20;
constexpr size_t kFilePsu = 21;
constexpr size_t kFilePsl = 22;
constexpr size_t kFileStack = 23;
// 39 + 768 = 807, so the RAM ends exactly at `kRecordingFileHead`; a field added here moves that
// constant too.
constexpr size_t kFileRam = 39;

void Put16(uint8_t* p, int value) {
  p[0] = static_cast<uint8_t>((value >> 8) & 0xFF);
  p[1] = static_cast<uint8_t>(value & 0xFF);
}

int Get16(const uint8_t* p) { return (p[0] << 8) | p[1]; }

// Any flag but 1 means the short form without a button byte, so an unknown flag is walked over as
// four bytes.
size_t EntryLength(uint8_t flag) { return flag == 1 ? 5 : 4; }

// Duration 300 with direction $10 and no buttons becomes 00 01 2C 10; with buttons $04 it becomes
// 01 01 2C 10 04. The low 16 bits of `duration` are what is kept, so callers pass 65,535 at most.
void AppendEntry(std::vector<uint8_t>& out, RecordedInput input, int duration) {
  const bool buttons = input.Buttons != 0;
  out.push_back(buttons ? 1 : 0);
  out.push_back(static_cast<uint8_t>((duration >> 8) & 0xFF));
  out.push_back(static_cast<uint8_t>(duration & 0xFF));
  out.push_back(input.Direction);
  if (buttons) out.push_back(input.Buttons);
}

bool SameInput(RecordedInput a, RecordedInput b) {
  return a.Direction == b.Direction && a.Buttons == b.Buttons;
}

// Takes one entry into the recording unless the recording is full.
void AppendRecordedEntry(RecordedInput input, int duration) {
  std::vector<uint8_t>& buffer = Recorder.Buffer;
  // Leaves room for the longest entry (5) plus the closing entry and end marker (5), so that these
  // still fit in what playback reads back. Once `Full` is set, `RecordingStep` takes nothing more
  // until the next `StartRecording`.
  if (buffer.size() + 5 + kClosingAndEnd > kRecordingStateSize + kMaxRecordingData) {
    Recorder.Full = true;
    return;
  }
  AppendEntry(buffer, input, duration);
  Recorder.EntryPosition = buffer.size();
}

// Reads a file, at most `limit` bytes; false when it cannot be read.
// `more` tells whether the file goes on past the limit.
bool ReadFileBytes(const std::string& path, size_t limit, std::vector<uint8_t>& bytes, bool& more) {
  more = false;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  uint8_t chunk[0x4000];
  size_t n;
  while (bytes.size() < limit && (n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    more = n > limit - bytes.size();
    bytes.insert(bytes.end(), chunk, chunk + std::min(n, limit - bytes.size()));
  }
  // When a chunk ended exactly on the limit, one more byte tells whether the file goes on. The
  // error check comes after it and so covers this read too.
  more = more || (bytes.size() == limit && std::fgetc(f) != EOF);
  const bool ok = std::ferror(f) == 0;
  std::fclose(f);
  return ok;
}

// True when the entries from `pos` on end cleanly, at the end marker or at
// the end of the data, and there is at least one.
bool EntriesArePlayable(const std::vector<uint8_t>& data, size_t pos) {
  if (pos >= data.size() || data[pos] == kRecordingEndMarker) return false;
  // The marker is looked for where a flag byte stands and nowhere else, so a duration or direction
  // byte of $FD does not end the walk.
  while (pos < data.size() && data[pos] != kRecordingEndMarker) {
    const size_t length = EntryLength(data[pos]);
    if (data.size() - pos < length) return false;
    pos += length;
  }
  return true;
}

// Clears `LoadFailed` as well, so a failed load is used up by the step that sees it.
void StopPlayback() {
  Shell.Playback = 0;
  Recorder.LoadFailed = false;
  Recorder.InForce = {};
  Recorder.Countdown = 0;
}

}  // namespace

void ResetRecorderState() { Recorder = RecorderState{}; }

void FreeRecordingBuffer() {
  // Swapping with a temporary gives the storage back, which `clear()` would not.
  std::vector<uint8_t>().swap(Recorder.Buffer);
  Recorder.EntryPosition = kRecordingStateSize;
  Recorder.EndPosition = kRecordingStateSize;
}

void StartRecording() {
  std::vector<uint8_t>& buffer = Recorder.Buffer;
  buffer.assign(kRecordingStateSize, 0);
  buffer.reserve(kRecordingBufferSize);
  Put16(&buffer[kStateIar], Cpu.IAR & 0xFFFF);
  buffer[kStatePage] = static_cast<uint8_t>(Cpu.Page);
  buffer[kStatePsu] = static_cast<uint8_t>(Cpu.PSU);
  buffer[kStatePsl] = static_cast<uint8_t>(Cpu.PSL);
  for (int k = 0; k < 8; ++k) {
    buffer[kStateRegisters + k] = static_cast<uint8_t>(Cpu.R[k]);
    Put16(&buffer[kStateStack + 2 * k], Cpu.RAS[k] & 0xFFFF);
  }
  std::copy(ConsoleMemory + kRamStart, ConsoleMemory + kRamStart + kRamLength,
            buffer.begin() + kStateRam);
  Recorder.EntryPosition = kRecordingStateSize;
  Recorder.FrameCounter = 0;
  Recorder.Full = false;
  // The input held as the recording starts is the first one in force.
  Recorder.InForce = ConsoleInput.LastFrame;
  Recorder.Previous = ConsoleInput.LastFrame;
}

void RecordingStep(RecordedInput input) {
  if (Recorder.Full || Recorder.Buffer.size() < kRecordingStateSize) return;
  // Counted before the comparison, so the frame that brings a change is included: a change on the
  // third step after the start writes the old input with duration 3.
  ++Recorder.FrameCounter;
  if (!SameInput(input, Recorder.Previous)) {
    // The entry written holds the old input, whose length is known only now; the new one waits in
    // `InForce` for its own end.
    AppendRecordedEntry(Recorder.InForce, Recorder.FrameCounter);
    if (Recorder.Full) return;
    Recorder.InForce = input;
    Recorder.FrameCounter = 0;
  } else if (Recorder.FrameCounter == kMaxEntryDuration) {
    // A stretch that outlasts one entry goes on in the next.
    AppendRecordedEntry(Recorder.InForce, Recorder.FrameCounter);
    if (Recorder.Full) return;
    Recorder.FrameCounter = 0;
  }
  Recorder.Previous = input;
}

std::vector<uint8_t> RecordingFileBytes() {
  const std::vector<uint8_t>& buffer = Recorder.Buffer;
  const size_t entries =
      buffer.size() >= kRecordingStateSize ? buffer.size() - kRecordingStateSize : 0;
  std::vector<uint8_t> out(kRecordingFileHead + entries, 0);
  out.reserve(out.size() + kClosingAndEnd + kFileBlock);
  // Without a start state in the buffer the head stays zero, so the file lacks the marker and
  // `RefusalOf` turns it down.
  if (buffer.size() >= kRecordingStateSize) {
    out[kFileMarker] = kRecordingMarker;
    const int index = Shell.RomIndex >= 0 && Shell.RomIndex < kLibraryEntries ? Shell.RomIndex : 0;
    out[kFileLibrary] = static_cast<uint8_t>(index);
    std::copy_n(&buffer[kStateRegisters], 8, &out[kFileRegisters]);
    std::copy_n(&buffer[kStateIar], 2, &out[kFileIar]);
    out[kFilePage] = buffer[kStatePage];
    out[kFilePsu] = buffer[kStatePsu];
    out[kFilePsl] = buffer[kStatePsl];
    std::copy_n(&buffer[kStateStack], 16, &out[kFileStack]);
    std::copy_n(&buffer[kStateRam], kRamLength, &out[kFileRam]);
    std::copy(buffer.begin() + kRecordingStateSize, buffer.end(), out.begin() + kRecordingFileHead);
  }
  // The closing entry: the last stretch's length, no input.
  AppendEntry(out, RecordedInput{}, Recorder.FrameCounter & 0xFFFF);
  out.push_back(kRecordingEndMarker);
  // Rounds up to whole blocks: one short entry gives 807 + 4 + 4 + 1 = 816 bytes and a file of
  // 1,024; a length already on a block boundary stays.
  out.resize((out.size() + kFileBlock - 1) / kFileBlock * kFileBlock, 0);
  return out;
}

bool WriteRecording(const std::string& path, std::string* error) {
  return WriteWholeFile(path, RecordingFileBytes(), error);
}

void SaveRecordingDialog() {
  if (Recorder.Buffer.size() > kRecordingStateSize) {  // at least one input change
    ClearSoundPlaying();
    ShowMousePointer();
    std::string path = platform::dialogs().SaveFile("Save Movie Recording: Enter file name",
                                                    "(*.REC) Movie Recording:rec");
    if (!path.empty()) {
      if (FileExtension(path) != ".rec") path += ".rec";
      std::string error;
      if (!WriteRecording(path, &error)) ReportFailedSave(path, error);
      platform::input().DiscardKeys();
    }
  } else if (Recorder.Buffer.size() == kRecordingStateSize) {
    LogMessage("OK: Recording dropped - no input recorded");
  }
  // Reached after a save, a cancelled dialog and a failed write alike, so a recording is offered
  // once.
  FreeRecordingBuffer();
}

namespace {

// Why a recording file cannot be played; empty when it can.
std::string RefusalOf(const std::vector<uint8_t>& file) {
  if (file.size() < kRecordingFileHead || file[kFileMarker] != kRecordingMarker)
    return "Not a recording file ";
  if (file[kFileLibrary] >= kLibraryEntries) return "Recording names no library game ";
  if (!EntriesArePlayable(file, kRecordingFileHead)) return "Recording has no whole entries ";
  return "";
}

// `restart`: playback looping back to the start, which names a file that
// is read only in part once, not on every loop.
bool LoadRecordingFile(const std::string& path, bool restart) {
  // Emptied before the file is read, so a refused file leaves no old entries to play and both
  // positions at 0, which `PlaybackStep` takes as the end.
  FreeRecordingBuffer();
  Recorder.EntryPosition = 0;
  Recorder.EndPosition = 0;
  Recorder.Countdown = 0;
  Recorder.InForce = {};

  std::vector<uint8_t> file;
  bool more = false;
  std::string refusal;
  if (!ReadFileBytes(path, kRecordingFileHead + kMaxRecordingData, file, more))
    refusal = "Cannot read file ";
  else
    refusal = RefusalOf(file);
  // Decided before the processor or console memory is touched, so a refused file leaves both as
  // they were.
  if (!refusal.empty()) {
    LogMessage("ERR:" + refusal + path);
    Shell.Playback = 0;
    Recorder.LoadFailed = true;
    return false;
  }

  // Loaded ahead of the registers and RAM so that the recorded values are the last ones written.
  LoadLibraryRom(file[kFileLibrary]);
  for (int k = 0; k < 8; ++k) {
    Cpu.R[k] = file[kFileRegisters + k];
    Cpu.RAS[k] = Get16(&file[kFileStack + 2 * k]) & console::kAddressMask;
  }
  Cpu.IAR = Get16(&file[kFileIar]) & console::kAddressMask;
  Cpu.Page = file[kFilePage] & 3;
  Cpu.PSU = file[kFilePsu];
  Cpu.FlagOut = (Cpu.PSU >> 6) & 1;
  Cpu.PSL = file[kFilePsl];
  std::copy_n(&file[kFileRam], kRamLength, ConsoleMemory + kRamStart);

  std::vector<uint8_t>& buffer = Recorder.Buffer;
  const size_t data = file.size() - kRecordingFileHead;
  buffer.reserve(std::max(kPlaybackBufferSize, kRecordingStateSize + data));
  // These 800 bytes stay zero because the state has gone to the processor already; they keep the
  // entries at the same offset as in a recording. Looping reads the file again.
  buffer.assign(kRecordingStateSize, 0);
  buffer.insert(buffer.end(), file.begin() + kRecordingFileHead, file.end());
  Recorder.EndPosition = buffer.size();
  Recorder.EntryPosition = kRecordingStateSize;
  Recorder.LoadFailed = false;
  Shell.Playback = 1;
  if (more && !restart) LogMessage("ERR:Recording read in part " + path);
  return true;
}

}  // namespace

bool LoadRecording(const std::string& path) { return LoadRecordingFile(path, false); }

void StartPlaybackOf(const std::string& path) {
  Recorder.PlaybackPath = path;
  Recorder.LoadFailed = false;
  // 2 marks a recording that is named but not yet loaded; the load turns it into 1 or 0.
  Shell.Playback = 2;
}

void ClearPlaybackCountdown() { Recorder.Countdown = 0; }

RecordedInput PlaybackStep() {
  // No recording named: nothing to play.
  if (Recorder.PlaybackPath.empty()) return RecordedInput{};
  if (Recorder.LoadFailed) {
    StopPlayback();
    return RecordedInput{};
  }

  const std::vector<uint8_t>& buffer = Recorder.Buffer;
  // The two position tests come first because they keep the marker read inside the buffer.
  if (Recorder.EntryPosition >= Recorder.EndPosition || Recorder.EndPosition > buffer.size() ||
      buffer[Recorder.EntryPosition] == kRecordingEndMarker) {
    if (!LoadRecordingFile(Recorder.PlaybackPath, true)) {
      StopPlayback();
      return RecordedInput{};
    }
  }

  if (Recorder.Countdown > 0) {
    --Recorder.Countdown;
    if (Recorder.Countdown == 0) Recorder.InForce = {};
  }
  if (Recorder.Countdown == 0) {
    const size_t pos = Recorder.EntryPosition;
    const size_t end = std::min(Recorder.EndPosition, buffer.size());
    if (pos >= end || end - pos < EntryLength(buffer[pos])) {
      StopPlayback();
      return RecordedInput{};
    }
    // The step that takes an entry counts as its first: duration 3 with another entry behind it is
    // returned by three steps, and duration 0 lasts one step, like duration 1.
    Recorder.Countdown = Get16(&buffer[pos + 1]);
    Recorder.InForce.Direction = buffer[pos + 3];
    Recorder.InForce.Buttons = buffer[pos] == 1 ? buffer[pos + 4] : 0;
    Recorder.EntryPosition = pos + EntryLength(buffer[pos]);
  }
  return Recorder.InForce;
}

// The input step's hooks.
void RecordingHookLoadPlayback() {
  if (!Recorder.PlaybackPath.empty()) LoadRecording(Recorder.PlaybackPath);
}

RecordedInput RecordingHookNextEntry() { return PlaybackStep(); }

void RecordingHookAppendEntry(RecordedInput input) { RecordingStep(input); }
