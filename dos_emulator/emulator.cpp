// Start-up, ROM loading, "2001.Ini" and the step loop. StartEmulator sets up
// the machine, loads the ROM image and then alternates between the debug
// monitor and StepEmulation; monitor entries, the F5 reset and the exit path
// unwind to it by exceptions (its loop is the remembered stack level).
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "dos_emulator/pmemu.h"

namespace pmemu {

const char kBanner[] = "Emerson Arcadia 2001 Emulator Beta 5 (23-July-98)\r\n$";

namespace {

// The most cycles a scanline takes: with more, the 256 lines of a frame run
// for longer than the pace of three frames a tick leaves them, whatever the
// machine. The console's own line is under a hundred.
constexpr uint32_t kMostCyclesPerScanline = 0xFFFF;
// A budget owed by instructions that cost more than the lines give is held
// here, far from the end of its range.
constexpr int64_t kLowestBudget = INT32_MIN / 2;

struct IniKey {
  const IniKey* next;
  void* setting;
  int width;
  const char* text;
  uint32_t most;  // a larger value is taken as this one
};

const IniKey kTweakKey = {nullptr, &g.emu.TWEAKVGA, 1, "TWEAKVGA=", 0xFF};
const IniKey kFrameSkipKey = {&kTweakKey, &g.emu.FRAMESKIP, 1, "FRAMESKIP=", 0xFF};
const IniKey kCyclesKey = {&kFrameSkipKey, &g.emu.CYCLESPERSCANLINE, 4, "CYCLESPERSCANLINE=",
                           kMostCyclesPerScanline};
const IniKey kIniKeys = {&kCyclesKey, &g.emu.ADLIBPORT, 2, "ADLIBPORT=", 0xFFFF};

void StoreSetting(const IniKey& key, uint32_t value) {
  switch (key.width) {
    case 1: *static_cast<uint8_t*>(key.setting) = static_cast<uint8_t>(value); break;
    case 2: *static_cast<uint16_t*>(key.setting) = static_cast<uint16_t>(value); break;
    default: *static_cast<uint32_t*>(key.setting) = value; break;
  }
}

// Digits of base 10, or of base 16 after "$", up to the first other
// character (where `end` is left); an empty value is 0. A value past 32 bits
// stops growing there.
uint64_t ParseValue(const char* p, const char*& end) {
  uint64_t base = 10;
  if (*p == '$') base = 16, ++p;
  uint64_t value = 0;
  for (;; ++p) {
    uint64_t digit;
    if (*p >= '0' && *p <= '9') digit = static_cast<uint64_t>(*p - '0');
    else if (base == 16 && *p >= 'A' && *p <= 'F') digit = static_cast<uint64_t>(*p - 'A' + 10);
    else break;
    value = std::min<uint64_t>(value * base + digit, uint64_t{UINT32_MAX} + 1);
  }
  end = p;
  return value;
}

// `line` is the key's line, normalised. A value above what the setting takes
// is not cut down to its low bits: the setting gets its largest value, and
// the log says so.
void ApplyIniLine(const IniKey& key, const char* line) {
  const char* end = nullptr;
  const uint64_t value = ParseValue(std::strchr(line, '=') + 1, end);
  if (value <= key.most) {
    StoreSetting(key, static_cast<uint32_t>(value));
    return;
  }
  StoreSetting(key, key.most);
  constexpr size_t kShown = 40;
  std::string written(line, std::min<size_t>(static_cast<size_t>(end - line), kShown));
  if (static_cast<size_t>(end - line) > kShown) written += "...";
  dos::machine().Log("2001.Ini: " + written + " is too large; " + key.text +
                     std::to_string(key.most) + " is used");
}

bool Held(uint8_t code) { return g.KeyStateTable[code] != 0; }

}  // namespace

void PrintBanner() { dos::machine().PrintString(kBanner); }

uint32_t ReadWholeFile(const char* name, uint8_t* target, uint32_t capacity) {
  dos::Machine& m = dos::machine();
  int handle = m.OpenFile(name);
  if (handle < 0) return 0;
  int n = m.ReadFile(handle, target, capacity < kMemorySize ? capacity : kMemorySize);
  m.CloseFile(handle);
  return n > 0 ? static_cast<uint32_t>(n) : 0;
}

void FillCartridgeSpace() { std::memset(g.memory, 0x55, kMemorySize); }

void CopySecondBlock() { std::memcpy(g.memory + 0x2000, g.memory + 0x1000, 0x1000); }

void ResetMachineState() {
  g.emu = EmulatorState{};
  for (uint16_t& entry : g.emu.return_stack) entry = 0x3FFF;
  std::memset(g.memory + 0x1800, 0xFF, 0x300);
  std::memset(g.memory + 0x1900, 0x00, 0x80);
}

void ApplyIniText(char* text) {
  // Normalise: drop blanks and comments, control characters end lines,
  // letters to upper case.
  size_t len = std::strlen(text);
  size_t out = 0;
  for (size_t i = 0; i < len; ++i) {
    char c = text[i];
    if (c == ' ') continue;
    if (c == ';') {
      while (i + 1 < len && static_cast<unsigned char>(text[i + 1]) >= 0x20) ++i;
      continue;
    }
    if (static_cast<unsigned char>(c) < 0x20) c = '\r';
    else if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    text[out++] = c;
  }
  // Drop empty lines.
  size_t kept = 0;
  for (size_t i = 0; i < out; ++i) {
    if (text[i] == '\r' && (kept == 0 || text[kept - 1] == '\r')) continue;
    text[kept++] = text[i];
  }
  text[kept] = '\0';

  for (char* line = text; *line;) {
    char* end = std::strchr(line, '\r');
    if (end) *end = '\0';
    if (*line != '[') {
      for (const IniKey* key = &kIniKeys; key; key = key->next) {
        if (std::strncmp(line, key->text, std::strlen(key->text)) == 0) {
          ApplyIniLine(*key, line);
          break;
        }
      }
    }
    if (!end) break;
    *end = '\r';
    line = end + 1;
  }
}

void ReadIniFile() {
  uint32_t n = ReadWholeFile("2001.Ini", reinterpret_cast<uint8_t*>(g.ini_text), kMemorySize);
  if (n == 0) return;
  g.ini_text[n] = '\0';
  ApplyIniText(g.ini_text);
}

uint16_t ReadBiosTicks() { return static_cast<uint16_t>(dos::machine().ReadTicks()); }

void ReenterDebugMonitor() { throw MonitorEntry{}; }

void ExitPath() {
  ReturnToTextMode();
  RestoreKeyboardHandler();
  SilenceSound();
  PrintBanner();
  dos::machine().Terminate(0);
  throw ProgramExit{0};
}

namespace {

// Esc or a closed window ends the run; F10 goes back to the monitor.
void QuitOrMonitorKeys() {
  if (Held(scan::Esc) || dos::machine().QuitRequested()) ExitPath();
  if (Held(scan::F10)) ReenterDebugMonitor();
}

// Between frame ends, every 16 lines: a quit, or F10, is not left waiting
// for the frame to end.
void LookForQuit() {
  dos::machine().Poll();
  QuitOrMonitorKeys();
}

// After an instruction that left the budget below zero: the scanline ends,
// and with line 0 the frame. True when the frame ended.
bool EndScanline() {
  EmulatorState& e = g.emu;
  const int64_t budget = int64_t{e.cycle_budget} + e.CYCLESPERSCANLINE;
  e.cycle_budget = static_cast<int32_t>(std::clamp<int64_t>(budget, kLowestBudget, INT32_MAX));
  ++e.line;
  g.memory[0x18FF] = e.line;
  if (e.line == 40) e.PSU |= kSense;
  if (e.line != 0) {
    if ((e.line & 15) == 0) LookForQuit();
    return false;
  }

  e.PSU &= static_cast<uint8_t>(~kSense);
  UpdateSound();
  UpdateControls();
  if (--g.frame_skip_countdown <= 0) {
    RenderFrame();
    g.frame_skip_countdown = static_cast<int8_t>(e.FRAMESKIP);
  }
  ++e.frame_counter;
  if (--g.speed_countdown == 0) {
    g.speed_countdown = 3;
    uint16_t t;
    while ((t = ReadBiosTicks()) == g.last_tick) {
    }
    g.last_tick = t;
  }
  QuitOrMonitorKeys();
  if (Held(scan::F5)) throw ResetRequest{};
  if (Held(scan::F9)) {
    ++e.frame_counter;
    while (Held(scan::F9)) {
      dos::machine().Idle();
      if (dos::machine().QuitRequested()) ExitPath();
    }
  }
  return true;
}

}  // namespace

void StepEmulation() {
  EmulatorState& e = g.emu;
  uint8_t opcode = Peek(e.PC);
  ++e.PC;
  HandlerTable[opcode]();
  if (e.cycle_budget < 0) EndScanline();
}

void RunEmulatedFrame() {
  do {
    RunScanline();
  } while (!EndScanline());
}

int StartEmulator(int argc, const char* const* argv) {
  try {
    if (argc != 2) {
      PrintBanner();
      dos::machine().Terminate(0);
      return 0;
    }
    FillCartridgeSpace();
    InstallKeyboardHandler();
    LoadPalette();
    InitVideo();
    if (ReadWholeFile(argv[1], g.memory, kMemorySize) == 0) ExitPath();
    CopySecondBlock();
    bool reset = true;
    for (;;) {
      try {
        if (reset) {
          reset = false;
          ResetMachineState();
          ReadIniFile();
          InitSound();
        }
        RunDebugMonitor();
        for (;;) RunEmulatedFrame();
      } catch (const MonitorEntry&) {
      } catch (const ResetRequest&) {
        reset = true;
      }
    }
  } catch (const ProgramExit& e) {
    return e.status;
  }
}

}  // namespace pmemu
