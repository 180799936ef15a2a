// A PC model without any window: VGA registers (DAC, sequencer, graphics
// controller, CRT controller), 64 KB of graphics memory and an 80x25 text
// page, the keyboard data port and interrupt controller, an AdLib (OPL2)
// card's index, data and timer status ports, and host files for DOS. The
// picture is read back with Screen(), which follows the CRT controller's
// width, height and line offset as a VGA does.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/dos/machine.h"

namespace dos {

struct PortWrite {
  uint16_t port;
  uint8_t value;
  bool operator==(const PortWrite&) const = default;
};

// OPL2 register interface with its two timers. Time counts in microseconds
// of port access (one access takes about 1 us on the ISA bus).
class Opl2Ports {
 public:
  void Reset();
  void WriteIndex(uint8_t reg) { index_ = reg; Tick(); }
  // Returns true when the data write is a sound register (not a timer one).
  bool WriteData(uint8_t value);
  uint8_t ReadStatus();
  uint8_t Index() const { return index_; }
  std::array<uint8_t, 256> regs{};

 private:
  void Tick();
  uint8_t index_ = 0;
  uint64_t now_us_ = 0;
  bool t1_running_ = false, t2_running_ = false;
  uint64_t t1_due_ = 0, t2_due_ = 0;
  uint8_t flags_ = 0;  // bit 6 timer 1, bit 5 timer 2
};

class PcMachine : public Machine {
 public:
  explicit PcMachine(uint16_t adlib_port = 0x388);
  ~PcMachine() override;

  void Out(uint16_t port, uint8_t value) override;
  uint8_t In(uint16_t port) override;
  void SetVideoMode(uint8_t mode) override;
  uint8_t* VideoMemory() override { return vram_.data(); }
  uint32_t ReadTicks() override { return ticks_; }
  void PrintString(const char* text) override;
  int OpenFile(const char* name) override;
  int ReadFile(int handle, uint8_t* buffer, uint32_t count) override;
  void CloseFile(int handle) override;
  void Terminate(int status) override { terminated_ = true; exit_status_ = status; }
  InterruptHandler GetKeyboardVector() override { return vector9_; }
  void SetKeyboardVector(InterruptHandler handler) override { vector9_ = handler; }
  void Idle() override {}
  bool QuitRequested() const override { return quit_requested_; }
  void RequestQuit() { quit_requested_ = true; }

  // A keyboard byte (set-1 make/break code or E0h prefix) arrives: it is
  // latched at port 60h and the interrupt 9 vector runs.
  void KeyboardByte(uint8_t code);

  // The picture as the monitor shows it: 0x00RRGGBB pixels.
  void Screen(std::vector<uint32_t>& pixels, int& width, int& height) const;

  // Inspection.
  uint8_t VideoMode() const { return mode_; }
  std::array<uint8_t, 3> Dac(int entry) const { return dac_[entry & 0xFF]; }
  uint8_t Crtc(int i) const { return crtc_[i & 0x1F]; }
  uint8_t Sequencer(int i) const { return seq_[i & 7]; }
  uint8_t Graphics(int i) const { return gc_[i & 15]; }
  uint8_t MiscOutput() const { return misc_; }
  uint16_t AdlibPort() const { return adlib_port_; }
  const Opl2Ports& Opl() const { return opl_; }
  int EndOfInterrupts() const { return eoi_count_; }
  const std::string& Printed() const { return printed_; }
  bool Terminated() const { return terminated_; }
  int ExitStatus() const { return exit_status_; }
  char TextChar(int col, int row) const { return static_cast<char>(text_[(row * 80 + col) * 2]); }

  // Port writes since the last ClearWrites (every port, in order), kept
  // while recording is on (the default).
  const std::vector<PortWrite>& Writes() const { return writes_; }
  void ClearWrites() { writes_.clear(); }
  void RecordWrites(bool on) { record_writes_ = on; }

 protected:
  // A sound register of the OPL2 was written (index, value).
  virtual void OnOplWrite(uint8_t, uint8_t) {}
  // Text for the DOS console.
  virtual void OnPrint(const std::string&) {}
  uint32_t ticks_ = 0;

 private:
  void LoadDefaultDac();
  void TextPut(char c);
  std::vector<uint8_t> vram_;
  std::array<uint8_t, 80 * 25 * 2> text_{};
  int text_col_ = 0, text_row_ = 0;
  std::array<std::array<uint8_t, 3>, 256> dac_{};
  uint8_t pixel_mask_ = 0xFF, dac_write_ = 0, dac_read_ = 0, dac_comp_ = 0, dac_rcomp_ = 0;
  uint8_t misc_ = 0x63, seq_index_ = 0, gc_index_ = 0, crtc_index_ = 0;
  std::array<uint8_t, 8> seq_{};
  std::array<uint8_t, 16> gc_{};
  std::array<uint8_t, 32> crtc_{};
  uint8_t mode_ = 0x03;
  uint8_t kbd_latch_ = 0;
  int eoi_count_ = 0;
  uint16_t adlib_port_;
  Opl2Ports opl_;
  InterruptHandler vector9_ = nullptr;
  std::vector<PortWrite> writes_;
  bool record_writes_ = true;
  std::vector<std::FILE*> files_;
  std::string printed_;
  bool terminated_ = false;
  bool quit_requested_ = false;
  int exit_status_ = 0;
};

// For tests: a PcMachine whose BIOS tick moves on by one at every read (so
// waits on it end), whose Idle, Poll and tick reads run scripted hooks (to
// press keys while the program waits or runs) and which keeps its log lines.
class FakeMachine : public PcMachine {
 public:
  using PcMachine::PcMachine;
  uint32_t ReadTicks() override {
    if (on_ticks) on_ticks(*this);
    return ticks_++;
  }
  void Idle() override {
    ++idle_calls;
    if (on_idle) on_idle(*this);
  }
  void Poll() override {
    ++poll_calls;
    if (on_poll) on_poll(*this);
  }
  void Log(const std::string& line) override { logged.push_back(line); }
  std::function<void(FakeMachine&)> on_idle;
  std::function<void(FakeMachine&)> on_poll;
  std::function<void(FakeMachine&)> on_ticks;  // at every tick read
  long idle_calls = 0;
  long poll_calls = 0;
  std::vector<std::string> logged;
  void Press(uint8_t scancode) { KeyboardByte(scancode); }
  void Release(uint8_t scancode) { KeyboardByte(static_cast<uint8_t>(scancode | 0x80)); }
};

// The set-1 bytes for an SDL scancode press or release (E0h prefix for the
// grey keys); empty for keys without one.
std::vector<uint8_t> Set1Bytes(int sdl_scancode, bool pressed);

}  // namespace dos
