// pmemu: the console emulator for the DOS machine (platform/dos). All state
// lives in one record, `g` (PmemuGlobals), which ResetGlobals puts back to
// its start-up contents; the processor registers are its EmulatorState.
// Control leaves deep call chains by exceptions: ReenterDebugMonitor (halt,
// trapping opcodes, F10), the F5 reset and the exit path each throw a type
// that StartEmulator catches at the run loop's level.
#pragma once

#include <array>
#include <cstdint>

#include "platform/dos/machine.h"

namespace pmemu {

constexpr uint32_t kMemorySize = 0x4000;

struct EmulatorState {
  uint8_t R[4];             // R0 and R1-R3 of the selected bank
  uint8_t Rb[3];            // R1'-R3', the other bank
  uint16_t PC;
  int32_t cycle_budget;
  uint8_t PSU;              // bit 7 sense, bit 5 interrupt inhibit, bits 0-2 SP
  uint8_t PSL;              // CC(7-6) IDC RS WC OVF COM C
  uint16_t return_stack[8];
  uint32_t frame_counter;
  uint32_t CYCLESPERSCANLINE;
  uint8_t line;
  uint16_t ADLIBPORT;
  uint8_t last_pitch;
  uint8_t last_volume;
  uint8_t FRAMESKIP;
  uint8_t TWEAKVGA;
};

// PSL and PSU bits.
enum : uint8_t {
  kCarry = 0x01, kCom = 0x02, kOvf = 0x04, kWc = 0x08, kRs = 0x10, kIdc = 0x20, kCcMask = 0xC0,
  kSense = 0x80, kInhibit = 0x20, kSpMask = 0x07,
};

struct PaletteGroup {
  uint8_t colour;  // console colour 0-7
  uint8_t first;   // first DAC entry
  uint8_t count;
};
constexpr int kPaletteGroups = 9;  // background, character colours 0-3, sprites 0-3

// A short loop RunScanline met: what skipping its iterations needs, and the
// registers at its last arrival at the head (cpu.cpp).
struct ShortLoop {
  uint16_t head = 0;
  uint16_t branch = 0;         // the closing branch
  bool known = false;          // analysed
  bool skips = false;          // an iteration depends on the registers alone
  uint64_t code[2]{};          // 16 bytes from the head
  uint64_t mask[2]{};          // the loop's among them
  uint8_t step[4]{};           // added to each register per iteration (counters)
  int8_t exit_step = 0;        // the closing BIRR (+1) or BDRR (-1) is a counter
  uint8_t exit_reg = 0;
  bool needs_no_carry = false; // an ADDI or SUBI counter: with WC set it reads C
  uint8_t psl_mask = 0;        // PSL bits that repeat with the registers
  int32_t cost = 0;            // cycles of an iteration
  uint64_t scanline = 0;       // the RunScanline call of the last arrival
  int32_t budget = 0;
  uint32_t next_R = 0;         // the registers one iteration later
  uint8_t PSL = 0;
};
constexpr int kShortLoops = 64;

constexpr int kFrameLines = 208;
constexpr int kFrameSpareLines = 8;  // sprites may run past the picture
constexpr int kFramePitch = 512;

struct PmemuGlobals {
  EmulatorState emu{};
  uint8_t memory[kMemorySize]{};

  // Loops of the running program (RunScanline)
  ShortLoop short_loops[kShortLoops]{};
  uint64_t scanline_serial = 0;  // RunScanline calls

  // Video (renderer and VGA)
  uint8_t CharacterShapes[64][8]{};
  uint8_t FrameBuffer[kFrameLines + kFrameSpareLines][kFramePitch]{};
  PaletteGroup palette[kPaletteGroups]{};
  uint8_t selected_mode = 0xFF;
  uint8_t* video_memory = nullptr;

  // Keyboard
  volatile uint8_t KeyStateTable[128]{};
  // Presses since the monitor's wait began: $80, plus 1 when Ctrl was down,
  // so a key pressed and released between two looks still counts.
  volatile uint8_t KeyPressLatch[128]{};
  bool listed_key_with_ctrl = false;  // Ctrl was down at the key WaitForListedKey took
  dos::Machine::InterruptHandler saved_vector = nullptr;
  uint8_t previous_button[3]{};

  // Sound
  bool card_present = false;

  // Monitor console and monitor
  uint16_t bytes_per_line = 320;
  uint8_t ink = 15, paper = 0, column = 0, row = 0;
  uint8_t memory_glyph[8]{};
  uint16_t disassembly_cursor = 0;
  uint16_t memory_cursor = 0x1800;
  uint16_t breakpoint = 0;

  // Run loop (survives resets)
  int8_t frame_skip_countdown = 0;
  uint8_t speed_countdown = 1;
  uint16_t last_tick = 0;
  char ini_text[kMemorySize + 1]{};
};

extern PmemuGlobals g;
// Back to the start-up contents (character shapes, palette groups, cursors).
void ResetGlobals();

// Non-local exits, caught by StartEmulator.
struct MonitorEntry {};
struct ResetRequest {};
struct ProgramExit {
  int status;
};

inline uint8_t Peek(uint32_t address) { return g.memory[address & (kMemorySize - 1)]; }

// VGA modes, picture copy and palette
void SetDacEntry(int entry, int colour);
void SetDacGroup(int group);
void SetPaletteGroupIfChanged(int group, int value);
void LoadPalette();
void InitVideo();
void SelectVideoMode(int choice);
void ReturnToTextMode();
void ProgramTweakedMode();
void OnColourRegisterWrite(uint32_t address);
void CopyStandardPicture();
void CopyTweakedPicture();
extern const uint8_t kConsoleDac[8][3];

// Video renderer, collisions and bus writes
void RenderFrame();
void DrawCharacterRow(int line, uint16_t address, bool sixteen_lines);
void DrawCell(int line, int cell, uint8_t code, bool block, bool sixteen_lines);
void DrawSprites();
void ClearCollisionBits(uint8_t pixel);
void WriteConsoleRegister(uint32_t address, uint8_t value);
extern const uint8_t kInitialShapes[64][8];
extern const uint8_t kBlockPatterns[8];

// 2650 core
using Handler = void (*)();
extern const std::array<Handler, 256> HandlerTable;
// Runs instructions, the first one whatever the budget, until the cycle
// budget is below zero (the end of a scanline): as many StepEmulation calls
// without their bookkeeping. Iterations of a short loop that only step its
// counters are skipped, leaving the state running them would.
void RunScanline();
void WritePsl(uint8_t value);
void WritePsu(uint8_t value);
void PushReturnStack();
void PopReturnStack();
[[noreturn]] void TrapIllegalOpcode();
bool IsTrappingOpcode(uint8_t opcode);

// Keyboard and console input
void KeyboardInterrupt();
void InstallKeyboardHandler();
void RestoreKeyboardHandler();
void UpdateControls();
uint8_t FindPressedListedKey(const uint8_t* list);
// Also sets g.listed_key_with_ctrl for the key it returns.
uint8_t WaitForListedKey(const uint8_t* list);
namespace scan {
enum : uint8_t {
  Esc = 0x01, D1 = 0x02, D2, D3, D4, D5, D6, D7, D8, D9, D0 = 0x0B, Q = 0x10, W = 0x11, E = 0x12,
  Ctrl = 0x1D, A = 0x1E, S = 0x1F, D = 0x20, F = 0x21, Z = 0x2C, X = 0x2D, C = 0x2E, B = 0x30,
  Space = 0x39, F1 = 0x3B, F2, F3, F4, F5, F6, F7, F8, F9, F10 = 0x44, Home = 0x47, Up = 0x48,
  PgUp = 0x49, Left = 0x4B, Right = 0x4D, Down = 0x50, PgDn = 0x51,
};
}

// AdLib sound
void WriteAdlibRegister(uint8_t reg, uint8_t value);
uint8_t ReadAdlibStatus();
void DetectAdlib();
void SetAdlibFrequency(int channel, int pitch);
void SetAdlibVolume(int channel, int volume);
void InitSound();
void SilenceSound();
void UpdateSound();
extern const uint8_t kVolumeLevels[16];
extern const uint8_t kInstrument[][2];
struct PitchEntry {
  uint8_t a0, b0;
};
const PitchEntry& PitchTable(int pitch);

// Debug monitor
void PutConsoleChar(uint8_t code);
void PrintHexField(uint32_t value, int digits);
void PrintText(const char* text);
void ClearScreen();
// The monitor font's glyph of a character (blank when it has none).
const uint8_t* MonitorGlyph(uint8_t c);
void DrawDebugMonitor();
void RunDebugMonitor();
// One disassembly line at `address` into `out` (upper case as shown);
// returns the bytes it takes.
int DisassembleLine(uint16_t address, char* out, int size);
extern const uint8_t kMonitorKeys[];

// Start-up and step loop
int StartEmulator(int argc, const char* const* argv);
uint32_t ReadWholeFile(const char* name, uint8_t* target, uint32_t capacity = kMemorySize);
void FillCartridgeSpace();
void CopySecondBlock();  // $1000-$1FFF to $2000-$2FFF after a load
void ResetMachineState();
void ReadIniFile();
void ApplyIniText(char* text);  // text ends at its first zero byte
void StepEmulation();
// StepEmulation until a frame has ended: one pass of the run loop.
void RunEmulatedFrame();
[[noreturn]] void ReenterDebugMonitor();
[[noreturn]] void ExitPath();
void PrintBanner();
uint16_t ReadBiosTicks();
extern const char kBanner[];

}  // namespace pmemu
