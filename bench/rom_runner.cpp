// The three emulators behind RomRunner; see rom_runner.h.
#include "bench/rom_runner.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "cpu/cpu.h"
#include "dos_emulator/pmemu.h"
#include "early_emulator/front_end.h"
#include "platform/dos/pc.h"
#include "platform/fake/backends.h"
#include "shell/display.h"
#include "shell/input.h"
#include "shell/main_loop.h"
#include "shell/picture.h"
#include "shell/sound.h"
#include "shell/sprites.h"
#include "shell/state.h"
#include "shell/video.h"

namespace {

namespace fs = std::filesystem;

// Running 64-bit FNV-1a hash: each byte is XORed in and then multiplied by the prime, so order
// counts. Two hashes compare only if the same fields were added in the same sequence.
class Fnv {
 public:
  void Add(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
      hash_ ^= p[i];
      hash_ *= 0x100000001B3ull;
    }
  }
  // Hashes the value's bytes as they lie in memory, so width and byte order affect the result. A
  // type with padding would bring in bytes of no fixed value.
  template <typename T>
  void AddValue(const T& value) {
    Add(&value, sizeof value);
  }
  uint64_t Value() const { return hash_; }

 private:
  uint64_t hash_ = 0xCBF29CE484222325ull;
};

// Fields are named one by one, so a field added to CpuState stays out of the hash until it is
// listed here.
void AddCpu(Fnv& h) {
  h.Add(Cpu.R.data(), sizeof(int) * Cpu.R.size());
  h.Add(Cpu.RAS.data(), sizeof(int) * Cpu.RAS.size());
  for (int v : {Cpu.IAR, Cpu.Page, Cpu.PSU, Cpu.PSL, Cpu.FlagOut, Cpu.LastCycles}) h.AddValue(v);
  h.AddValue(Cpu.CycleAccumulator);
}

// Console memory, the processor and the picture (when there is one).
uint64_t ConsoleHash(const platform::Image* picture) {
  Fnv h;
  h.Add(ConsoleMemory, sizeof ConsoleMemory);
  AddCpu(h);
  // Only the low 24 bits of a pixel count: 0xFF102030 and 0x00102030 hash alike. A null picture
  // adds nothing.
  if (picture != nullptr)
    for (int y = 0; y < picture->Height(); ++y)
      for (int x = 0; x < picture->Width(); ++x) h.AddValue(picture->At(x, y) & 0xFFFFFFu);
  return h.Value();
}

// An empty folder that plays the program's own (no saved state, no cfg.txt).
class ScratchFolder {
 public:
  ScratchFolder() {
    char pattern[] = "/tmp/rom_runner_XXXXXX";
    // If mkdtemp fails, path_ stays empty and the destructor has nothing to remove.
    if (const char* made = ::mkdtemp(pattern)) path_ = made;
  }
  ~ScratchFolder() {
    // The error_code overload reports a failed removal without throwing, which a destructor must
    // not do.
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// The emulated machine lives in globals such as Cpu, Shell and ConsoleMemory, some of them shared
// with VarnossRunner, so only one runner should be alive at a time.
class MorvaRunner : public RomRunner {
 public:
  bool Start(const std::string& rom, std::string* error) {
    fakes_.Install();
    ResetMorvaState();
    ResetVideoState();
    ResetSpriteState();
    ResetInputState();
    ResetSoundState();
    Loop.AppDir = folder_.Path();
    if (!StartUp({"morva", rom})) {
      *error = "morva cannot start";
      return false;
    }
    // A true result from StartUp is not enough: the run counts as started only with no library
    // shown and a ROM of at least one byte.
    if (Shell.LibraryShown != 0 || Shell.RomSize <= 0) {
      *error = "morva did not load " + rom;
      return false;
    }
    return true;
  }
  // Also runs after a failed Start. The body executes before the members are destroyed, so the
  // platform lets go of fakes_ while it still exists.
  ~MorvaRunner() override {
    UnlockPicture();
    platform::Use({});
  }
  // The leading :: reaches the main loop's function; without it the name would find this member,
  // which takes no argument.
  void RunPass() override { ::RunPass(false); }
  double FrameRate() const override { return 60.0; }   // the flip's pace
  uint64_t StateHash() const override { return ConsoleHash(Screen.PictureImage.get()); }

 private:
  ScratchFolder folder_;
  platform::fake::FakeBackends fakes_;
};

class VarnossRunner : public RomRunner {
 public:
  bool Start(const std::string& rom, std::string* error) {
    fakes_.Install();
    // Screen and Picture are globals that a MorvaRunner uses too, so anything left from an earlier
    // run is cleared before start-up.
    Screen = DisplayState{};
    Picture = LockedPicture{};
    ResetSpriteState();
    ResetSoundState();
    if (!early::VarnossStartUp({"varnoss", rom})) {
      *error = "varnoss cannot start";
      return false;
    }
    if (Shell.RomSize <= 0) {
      *error = "varnoss did not load " + rom;
      return false;
    }
    return true;
  }
  ~VarnossRunner() override {
    // Must come before Varnoss is replaced, since that assignment drops the image being unlocked.
    UnlockPictureImage(Varnoss.PictureImage.get());
    Varnoss = VarnossState{};
    Cpu = CpuState{};
    LineInputStep = nullptr;
    platform::Use({});
  }
  void RunPass() override { early::RunVarnossFrame(false); }
  double FrameRate() const override { return Shell.Ntsc == 1 ? 50.0 : 60.0; }
  uint64_t StateHash() const override { return ConsoleHash(Varnoss.PictureImage.get()); }

 private:
  platform::fake::FakeBackends fakes_;
};

// pmemu on the PC model without a window; its BIOS tick moves on at every
// read, so the three-frames-a-tick limit never waits.
class PmemuRunner : public RomRunner {
 public:
  bool Start(const std::string& rom, std::string* error) {
    machine_.RecordWrites(false);
    dos::Use(&machine_);
    pmemu::ResetGlobals();
    using namespace pmemu;
    // StartEmulator's order, with the monitor left at once for the run loop.
    FillCartridgeSpace();
    InstallKeyboardHandler();
    LoadPalette();
    InitVideo();
    // A result of 0 is treated as failure and ends the start before the steps that work on the
    // loaded memory.
    if (ReadWholeFile(rom.c_str(), g.memory, kMemorySize) == 0) {
      *error = "pmemu cannot read " + rom;
      return false;
    }
    CopySecondBlock();
    ResetMachineState();
    ReadIniFile();
    InitSound();
    return true;
  }
  ~PmemuRunner() override {
    // Detaches machine_ before it is destroyed as a member.
    dos::Use(nullptr);
    pmemu::ResetGlobals();
  }
  void RunPass() override {
    // Once stopped, further passes do nothing, so a caller can finish its loop and ask Stopped()
    // afterwards.
    if (!stopped_.empty()) return;
    // These three exceptions are how pmemu leaves its run loop. Each becomes a text for Stopped();
    // any other exception passes on to the caller.
    try {
      pmemu::RunEmulatedFrame();
    } catch (const pmemu::MonitorEntry&) {
      stopped_ = "pmemu entered its monitor";
    } catch (const pmemu::ResetRequest&) {
      stopped_ = "pmemu asked for a reset";
    } catch (const pmemu::ProgramExit&) {
      stopped_ = "pmemu ended";
    }
  }
  // Three frames a BIOS tick of 65536 / 3600 ticks a second.
  double FrameRate() const override { return 3.0 * 65536.0 / 3600.0; }
  uint64_t StateHash() const override {
    using pmemu::g;
    Fnv h;
    h.Add(g.memory, sizeof g.memory);
    const pmemu::EmulatorState& e = g.emu;
    h.Add(e.R, sizeof e.R);
    h.Add(e.Rb, sizeof e.Rb);
    h.Add(e.return_stack, sizeof e.return_stack);
    h.AddValue(e.PC);
    h.AddValue(e.cycle_budget);
    h.AddValue(e.PSU);
    h.AddValue(e.PSL);
    h.AddValue(e.frame_counter);
    h.AddValue(e.line);
    h.Add(g.FrameBuffer, sizeof g.FrameBuffer);
    h.Add(g.CharacterShapes, sizeof g.CharacterShapes);
    h.Add(g.palette, sizeof g.palette);
    // The memory is reached through a pointer, so its size is written out; sizeof would give the
    // pointer's own size.
    if (g.video_memory != nullptr) h.Add(g.video_memory, 0x10000);
    return h.Value();
  }
  std::string Stopped() const override { return stopped_; }

 private:
  dos::FakeMachine machine_;
  std::string stopped_;
};

template <typename Runner>
std::unique_ptr<RomRunner> Started(const std::string& rom, std::string* error) {
  // Start is not virtual, hence the template. When it fails, the runner is destroyed on return,
  // which undoes the partial setup, and the reason is left in *error.
  auto runner = std::make_unique<Runner>();
  if (!runner->Start(rom, error)) return nullptr;
  return runner;
}

}  // namespace

// The match is exact and case-sensitive: "Morva" gives nullopt.
std::optional<EmulatorKind> EmulatorNamed(std::string_view name) {
  if (name == "morva") return EmulatorKind::Morva;
  if (name == "varnoss") return EmulatorKind::Varnoss;
  if (name == "pmemu") return EmulatorKind::Pmemu;
  return std::nullopt;
}

std::unique_ptr<RomRunner> MakeRomRunner(EmulatorKind kind, const std::string& rom,
                                         std::string* error) {
  std::error_code ec;
  // Checked before a runner exists, so a bad path leaves the globals untouched. With ec, a failed
  // lookup yields false instead of an exception, and a folder is refused too.
  if (!fs::is_regular_file(rom, ec)) {
    *error = "no such ROM image: " + rom;
    return nullptr;
  }
  switch (kind) {
    case EmulatorKind::Morva: return Started<MorvaRunner>(rom, error);
    case EmulatorKind::Varnoss: return Started<VarnossRunner>(rom, error);
    case EmulatorKind::Pmemu: return Started<PmemuRunner>(rom, error);
  }
  // Reached only for a value outside the three cases; *error is then left as it was.
  return nullptr;
}
