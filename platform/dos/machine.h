// The DOS protected-mode machine a DOS program sees: I/O ports, the VGA
// window at A0000h, the BIOS video mode and tick services, the DOS print and
// file services, and the protected-mode interrupt 9 vector. Logic talks only
// to this interface; PcMachine models the hardware, SdlMachine shows it in a
// window, FakeMachine records it for tests.
#pragma once

#include <cstdint>
#include <string>

namespace dos {

class Machine {
 public:
  virtual ~Machine() = default;

  // I/O port byte access (IN/OUT).
  virtual void Out(uint16_t port, uint8_t value) = 0;
  virtual uint8_t In(uint16_t port) = 0;

  // BIOS interrupt 10h function 00h: set video mode (13h, 03h).
  virtual void SetVideoMode(uint8_t mode) = 0;
  // The 64 KB graphics window at linear A0000h.
  virtual uint8_t* VideoMemory() = 0;
  static constexpr uint32_t kVideoMemorySize = 0x10000;

  // BIOS interrupt 1Ah function 00h: ticks since midnight (18.2 Hz).
  virtual uint32_t ReadTicks() = 0;

  // DOS interrupt 21h: 09h print a "$"-terminated string, 3Dh open for
  // reading (handle, or -1), 3Fh read (bytes read, or -1), 3Eh close,
  // 4Ch terminate (the caller then leaves; the machine only records it).
  virtual void PrintString(const char* text) = 0;
  virtual int OpenFile(const char* name) = 0;
  virtual int ReadFile(int handle, uint8_t* buffer, uint32_t count) = 0;
  virtual void CloseFile(int handle) = 0;
  virtual void Terminate(int status) = 0;

  // DPMI 0204h/0205h for interrupt 9 (the keyboard IRQ).
  using InterruptHandler = void (*)();
  virtual InterruptHandler GetKeyboardVector() = 0;
  virtual void SetKeyboardVector(InterruptHandler handler) = 0;

  // Called by the program while it waits: lets pending hardware events
  // (key interrupts, the picture on the monitor) happen.
  virtual void Idle() = 0;
  // Called by the program now and then while it runs: lets pending hardware
  // events happen without waiting.
  virtual void Poll() {}

  // A line for the user about something the program corrected (on standard
  // error; the DOS program had no such log).
  virtual void Log(const std::string& line);

  // The user closed the program's window: the program ends as it does on
  // its own quit key.
  virtual bool QuitRequested() const { return false; }
};

// The machine in use; Use(nullptr) goes back to a built-in PcMachine.
Machine& machine();
void Use(Machine* m);

}  // namespace dos
