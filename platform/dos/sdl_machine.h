// The PC model shown in an SDL2 window (VGA picture or text page, redrawn
// about 60 times a second while the program works or waits), fed by SDL key
// events as set-1 scancodes through the interrupt 9 vector, with the BIOS
// tick counted from SDL ticks and the AdLib card played through libadplug's
// OPL2 emulation into SDL audio. Closing the window asks the program to quit.
#pragma once

#include <memory>
#include <string>

#include "platform/dos/pc.h"

namespace dos {

class SdlMachine : public PcMachine {
 public:
  explicit SdlMachine(uint16_t adlib_port = 0x388, const std::string& title = "pmemu");
  ~SdlMachine() override;

  bool Ok() const;
  std::string Error() const;

  uint32_t ReadTicks() override;
  void Idle() override;
  void Poll() override;
  void SetVideoMode(uint8_t mode) override;
  void Terminate(int status) override;

 protected:
  void OnOplWrite(uint8_t reg, uint8_t value) override;
  void OnPrint(const std::string& text) override;

 private:
  void Pump(bool force_present);
  uint32_t last_poll_ = 0;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace dos
