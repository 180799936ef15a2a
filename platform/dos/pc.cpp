// PcMachine: the port-level model of the VGA, keyboard, interrupt
// controller and OPL2 card, plus the BIOS and DOS services on host files.
#include "platform/dos/pc.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/dos/text_font.h"

namespace dos {

namespace {

// A function-local static is built at the first call, so no PcMachine is made here while an
// installed machine answers all calls. Once made, it keeps its state until the program ends.
PcMachine& BuiltIn() {
  static PcMachine m;
  return m;
}
// Borrowed, not owned: whoever calls Use keeps the machine alive until another one, or null, is
// put in its place.
Machine* g_machine = nullptr;

// CRT controller, sequencer and graphics controller after BIOS mode 13h.
constexpr uint8_t kCrtc13[25] = {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00,
                                 0x41, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x9C, 0x8E,
                                 0x8F, 0x28, 0x40, 0x96, 0xB9, 0xA3, 0xFF};
constexpr uint8_t kSeq13[5] = {0x03, 0x01, 0x0F, 0x00, 0x0E};
// Mode 03h (720x400 text timing, byte mode).
constexpr uint8_t kCrtc03[25] = {0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00,
                                 0x4F, 0x0D, 0x0E, 0x00, 0x00, 0x00, 0x00, 0x9C, 0x8E,
                                 0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF};

}  // namespace

void Machine::Log(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

// The choice is made anew at each call, so a reference kept from before a Use still points at the
// earlier machine.
Machine& machine() { return g_machine ? *g_machine : BuiltIn(); }
void Use(Machine* m) { g_machine = m; }

// ---- OPL2 ports ----

void Opl2Ports::Reset() { *this = Opl2Ports(); }

// One port access moves the clock by 1 us. Timer 1 counts from its register up to 256 in 80 us
// steps, timer 2 in 320 us steps, so a register of FFh expires after 80 accesses and 00h after
// 20480 for timer 1. A mask bit in register 4 only holds back the flag; the timer still reloads,
// taking up whatever count the register holds by then.
void Opl2Ports::Tick() {
  ++now_us_;
  if (t1_running_ && now_us_ >= t1_due_) {
    if (!(regs[4] & 0x40)) flags_ |= 0x40;
    t1_due_ = now_us_ + (256 - regs[2]) * 80ull;
  }
  if (t2_running_ && now_us_ >= t2_due_) {
    if (!(regs[4] & 0x20)) flags_ |= 0x20;
    t2_due_ = now_us_ + (256 - regs[3]) * 320ull;
  }
}

bool Opl2Ports::WriteData(uint8_t value) {
  Tick();
  if (index_ == 4) {
    // Returning before the store leaves the masks and the start bits as they were, so running
    // timers go on running.
    if (value & 0x80) {  // reset the timer flags, nothing else
      flags_ = 0;
      return false;
    }
    regs[4] = value;
    bool t1 = value & 0x01, t2 = value & 0x02;
    // Only the change from stopped to running loads a new deadline. Writing the start bit again to
    // a running timer does not restart it.
    if (t1 && !t1_running_) t1_due_ = now_us_ + (256 - regs[2]) * 80ull;
    if (t2 && !t2_running_) t2_due_ = now_us_ + (256 - regs[3]) * 320ull;
    t1_running_ = t1;
    t2_running_ = t2;
    return false;
  }
  regs[index_] = value;
  // Timer counts are stored but reported as false, which keeps them from reaching OnOplWrite.
  return index_ != 2 && index_ != 3;
}

uint8_t Opl2Ports::ReadStatus() {
  Tick();
  uint8_t s = flags_;
  // Bit 7 is set when either timer flag is. With FFh in register 2 and then 21h in register 4,
  // timer 1 runs with timer 2 masked, and the 80th status read gives C0h.
  if (s) s |= 0x80;
  return s;
}

// ---- PcMachine ----

PcMachine::PcMachine(uint16_t adlib_port) : vram_(kVideoMemorySize, 0), adlib_port_(adlib_port) {
  std::copy(std::begin(kCrtc03), std::end(kCrtc03), crtc_.begin());
  std::copy(std::begin(kSeq13), std::end(kSeq13), seq_.begin());
  LoadDefaultDac();
  // A cell is two bytes, character then attribute; 7 is light grey on black.
  for (size_t i = 0; i < text_.size(); i += 2) text_[i] = ' ', text_[i + 1] = 7;
}

PcMachine::~PcMachine() {
  for (std::FILE* f : files_)
    if (f) std::fclose(f);
}

void PcMachine::LoadDefaultDac() {
  static constexpr uint8_t ega[16][3] = {
      {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
      {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
      {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  for (int i = 0; i < 256; ++i) {
    if (i < 16) {
      dac_[i] = {ega[i][0], ega[i][1], ega[i][2]};
    } else if (i < 32) {
      // Spreads 16 greys over the DAC's 0-63 range: entry 16 gives 0, entry 17 gives 4, entry 31
      // gives 63.
      uint8_t g = static_cast<uint8_t>((i - 16) * 63 / 15);
      dac_[i] = {g, g, g};
    } else {
      dac_[i] = {0, 0, 0};
    }
  }
}

void PcMachine::SetVideoMode(uint8_t mode) {
  // Bit 7 of the mode asks to keep the memory and is not part of the number: 93h selects mode 13h
  // without clearing vram_.
  mode_ = mode & 0x7F;
  misc_ = 0x63;
  pixel_mask_ = 0xFF;
  std::copy(std::begin(kSeq13), std::end(kSeq13), seq_.begin());
  gc_.fill(0);
  // The mode tables fill 25 of the 32 registers; clearing first makes the rest read as 0.
  crtc_.fill(0);
  if (mode_ == 0x13) {
    std::copy(std::begin(kCrtc13), std::end(kCrtc13), crtc_.begin());
    gc_[5] = 0x40;
    gc_[6] = 0x05;
    gc_[8] = 0xFF;
    if (!(mode & 0x80)) std::fill(vram_.begin(), vram_.end(), 0);
  } else {
    std::copy(std::begin(kCrtc03), std::end(kCrtc03), crtc_.begin());
    seq_[1] = 0x00;
    seq_[4] = 0x02;
    gc_[5] = 0x10;
    gc_[6] = 0x0E;
    misc_ = 0x67;
    for (size_t i = 0; i < text_.size(); i += 2) text_[i] = ' ', text_[i + 1] = 7;
    text_col_ = text_row_ = 0;
  }
  // Runs for every mode, so a program has to load its own palette after the mode set, not before.
  LoadDefaultDac();
}

void PcMachine::Out(uint16_t port, uint8_t value) {
  // Recorded before decoding, so writes to ports the model ignores are listed too.
  if (record_writes_) writes_.push_back({port, value});
  if (port == adlib_port_) {
    opl_.WriteIndex(value);
    return;
  }
  if (port == static_cast<uint16_t>(adlib_port_ + 1)) {
    uint8_t reg = opl_.Index();
    // The register is already stored when OnOplWrite runs, so an override that looks at Opl() sees
    // the new value.
    if (opl_.WriteData(value)) OnOplWrite(reg, value);
    return;
  }
  switch (port) {
    case 0x20:
      if (value == 0x20) ++eoi_count_;
      break;
    case 0x3C2: misc_ = value; break;
    case 0x3C4: seq_index_ = value; break;
    case 0x3C5: seq_[seq_index_ & 7] = value; break;
    case 0x3C6: pixel_mask_ = value; break;
    case 0x3C7: dac_read_ = value; dac_rcomp_ = 0; break;
    case 0x3C8: dac_write_ = value; dac_comp_ = 0; break;
    case 0x3C9:
      // Three writes, red, green, blue, fill one entry and then step to the next. The 8-bit entry
      // number wraps from 255 to 0. Reading has its own entry and component counters, so the two
      // do not disturb each other.
      dac_[dac_write_][dac_comp_] = value & 0x3F;
      if (++dac_comp_ == 3) dac_comp_ = 0, ++dac_write_;
      break;
    case 0x3CE: gc_index_ = value; break;
    case 0x3CF: gc_[gc_index_ & 15] = value; break;
    case 0x3D4: crtc_index_ = value; break;
    case 0x3D5: {
      int i = crtc_index_ & 0x1F;
      if (i > 0x18) break;
      // Registers 0-7 are write-protected while bit 7 of 11h is set
      // (except the line-compare bit 4 of 07h).
      if (i <= 7 && (crtc_[0x11] & 0x80)) {
        // Both mode tables leave 8Eh in register 11h, so protection is on after a mode set; a
        // program must clear bit 7 there before it can change the registers below 8.
        if (i == 7) crtc_[7] = static_cast<uint8_t>((crtc_[7] & ~0x10) | (value & 0x10));
        break;
      }
      crtc_[i] = value;
      break;
    }
    default: break;
  }
}

uint8_t PcMachine::In(uint16_t port) {
  if (port == adlib_port_) return opl_.ReadStatus();
  switch (port) {
    case 0x60: return kbd_latch_;
    case 0x3C5: return seq_[seq_index_ & 7];
    case 0x3C6: return pixel_mask_;
    case 0x3C9: {
      uint8_t v = dac_[dac_read_][dac_rcomp_];
      if (++dac_rcomp_ == 3) dac_rcomp_ = 0, ++dac_read_;
      return v;
    }
    case 0x3CC: return misc_;
    case 0x3CF: return gc_[gc_index_ & 15];
    case 0x3D4: return crtc_index_;
    case 0x3D5: return crtc_[crtc_index_ & 0x1F];
    default: return 0xFF;
  }
}

void PcMachine::KeyboardByte(uint8_t code) {
  // Latched first because the handler, run inside this call, reads the byte from port 60h.
  kbd_latch_ = code;
  if (vector9_) vector9_();
}

void PcMachine::TextPut(char c) {
  if (c == '\r') {
    text_col_ = 0;
  } else if (c == '\n') {
    ++text_row_;
  } else {
    text_[(text_row_ * 80 + text_col_) * 2] = static_cast<uint8_t>(c);
    text_[(text_row_ * 80 + text_col_) * 2 + 1] = 7;
    if (++text_col_ == 80) text_col_ = 0, ++text_row_;
  }
  // Checked after every character, so the row is back within 0-24 before the next one is stored.
  if (text_row_ == 25) {  // scroll up one line
    std::memmove(text_.data(), text_.data() + 160, 160 * 24);
    for (int i = 0; i < 80; ++i) text_[160 * 24 + 2 * i] = ' ', text_[160 * 24 + 2 * i + 1] = 7;
    text_row_ = 24;
  }
}

void PcMachine::PrintString(const char* text) {
  std::string s;
  // Bounded like the DOS buffer it stands for: stop at "$" or after 64 KB.
  for (size_t i = 0; i < 0x10000 && text[i] != '$' && text[i] != '\0'; ++i) s += text[i];
  for (char c : s) TextPut(c);
  printed_ += s;
  OnPrint(s);
}

int PcMachine::OpenFile(const char* name) {
  std::FILE* f = std::fopen(name, "rb");
  if (!f) return -1;
  for (size_t i = 0; i < files_.size(); ++i)
    if (!files_[i]) {
      files_[i] = f;
      // Handles start at 5, as DOS keeps 0-4 for its standard devices: slot 0 is handle 5. Slots
      // of closed files are used again first.
      return static_cast<int>(i) + 5;
    }
  files_.push_back(f);
  return static_cast<int>(files_.size()) + 4;
}

int PcMachine::ReadFile(int handle, uint8_t* buffer, uint32_t count) {
  size_t i = static_cast<size_t>(handle - 5);
  if (handle < 5 || i >= files_.size() || !files_[i]) return -1;
  size_t n = std::fread(buffer, 1, count, files_[i]);
  // A short count at the end of the file is no error; the caller sees fewer bytes, then 0.
  if (n < count && std::ferror(files_[i])) return -1;
  return static_cast<int>(n);
}

void PcMachine::CloseFile(int handle) {
  size_t i = static_cast<size_t>(handle - 5);
  if (handle < 5 || i >= files_.size() || !files_[i]) return;
  std::fclose(files_[i]);
  // Null marks the slot as free and keeps the destructor from closing the file twice.
  files_[i] = nullptr;
}

namespace {
uint32_t Rgb(const std::array<uint8_t, 3>& c) {
  // Widens 6 bits to 8 by repeating the top bits below, so 63 becomes 255 and 42 becomes 170.
  auto e = [](uint8_t v) { return static_cast<uint32_t>((v << 2) | (v >> 4)); };
  return (e(c[0]) << 16) | (e(c[1]) << 8) | e(c[2]);
}
}  // namespace

void PcMachine::Screen(std::vector<uint32_t>& pixels, int& width, int& height) const {
  if (mode_ != 0x13) {
    // Text page: 80x25 cells of 8x16, each glyph line shown twice, ink
    // and paper from the attribute.
    width = 640;
    height = 400;
    pixels.assign(static_cast<size_t>(width) * height, 0);
    for (int r = 0; r < 25; ++r)
      for (int c = 0; c < 80; ++c) {
        const uint8_t* glyph = TextGlyph(text_[(r * 80 + c) * 2]);
        uint8_t attr = text_[(r * 80 + c) * 2 + 1];
        // Paper uses three bits only, so attribute bit 7 has no effect here.
        uint32_t ink = Rgb(dac_[attr & 15]), paper = Rgb(dac_[(attr >> 4) & 7]);
        for (int y = 0; y < 16; ++y)
          for (int x = 0; x < 8; ++x)
            pixels[(r * 16 + y) * width + c * 8 + x] = (glyph[y / 2] & (0x80 >> x)) ? ink : paper;
      }
    return;
  }
  width = std::clamp((crtc_[1] + 1) * 4, 1, 1024);
  // The last visible scan line has ten bits, with bits 8 and 9 kept in register 07h. In mode 13h,
  // 8Fh and 1Fh give 399; each row takes 2 scan lines, so the height is 400 / 2 = 200.
  int vde = crtc_[0x12] | ((crtc_[7] & 0x02) << 7) | ((crtc_[7] & 0x40) << 3);
  int scan = ((crtc_[9] & 0x1F) + 1) * ((crtc_[9] & 0x80) ? 2 : 1);
  height = std::clamp((vde + 1) / scan, 1, 1024);
  // Register 13h counts in units set by the addressing mode: 8 bytes for doubleword, 2 for byte, 4
  // for word. Mode 13h gives 28h * 8 = 320 bytes a line.
  int unit = (crtc_[0x14] & 0x40) ? 8 : ((crtc_[0x17] & 0x40) ? 2 : 4);
  int stride = crtc_[0x13] * unit;
  uint32_t start = static_cast<uint32_t>((crtc_[0x0C] << 8) | crtc_[0x0D]) * 4;
  pixels.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // The address wraps at 64 KB, so a start address near the end continues at the beginning of
      // vram_.
      uint8_t v = vram_[(start + static_cast<uint32_t>(y) * stride + x) & 0xFFFF];
      pixels[static_cast<size_t>(y) * width + x] = Rgb(dac_[v & pixel_mask_]);
    }
}

// ---- SDL scancodes (USB HID usage numbers) to set 1 ----

std::vector<uint8_t> Set1Bytes(int sc, bool pressed) {
  static constexpr uint8_t letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                          0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                          0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  uint8_t code = 0;
  bool extended = false;
  if (sc >= 4 && sc <= 29) code = letters[sc - 4];
  else if (sc >= 30 && sc <= 39) code = static_cast<uint8_t>(0x02 + (sc - 30));  // 1-9, 0
  else if (sc >= 58 && sc <= 67) code = static_cast<uint8_t>(0x3B + (sc - 58));  // F1-F10
  else if (sc >= 89 && sc <= 99) {
    // Keypad 1 to 9, then 0 and the point.
    static constexpr uint8_t pad[11] = {0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D,
                                        0x47, 0x48, 0x49, 0x52, 0x53};
    code = pad[sc - 89];
  } else {
    struct Row { int sc; uint8_t code; bool ext; };
    static constexpr Row rows[] = {
        {40, 0x1C, false}, {41, 0x01, false}, {42, 0x0E, false}, {43, 0x0F, false},
        {44, 0x39, false}, {45, 0x0C, false}, {46, 0x0D, false}, {47, 0x1A, false},
        {48, 0x1B, false}, {49, 0x2B, false}, {51, 0x27, false}, {52, 0x28, false},
        {53, 0x29, false}, {54, 0x33, false}, {55, 0x34, false}, {56, 0x35, false},
        {57, 0x3A, false}, {68, 0x57, false}, {69, 0x58, false}, {71, 0x46, false},
        {73, 0x52, true},  {74, 0x47, true},  {75, 0x49, true},  {76, 0x53, true},
        {77, 0x4F, true},  {78, 0x51, true},  {79, 0x4D, true},  {80, 0x4B, true},
        {81, 0x50, true},  {82, 0x48, true},  {83, 0x45, false}, {84, 0x35, true},
        {85, 0x37, false}, {86, 0x4A, false}, {87, 0x4E, false}, {88, 0x1C, true},
        {224, 0x1D, false}, {225, 0x2A, false}, {226, 0x38, false}, {228, 0x1D, true},
        {229, 0x36, false}, {230, 0x38, true}};
    for (const Row& r : rows)
      if (r.sc == sc) code = r.code, extended = r.ext;
  }
  // Zero stands for a key without a code, since no mapped key uses it.
  if (!code) return {};
  std::vector<uint8_t> out;
  // The prefix tells grey keys from keypad keys sharing a code: right arrow sends E0h 4Dh and on
  // release E0h CDh, keypad 6 just 4Dh and CDh.
  if (extended) out.push_back(0xE0);
  out.push_back(pressed ? code : static_cast<uint8_t>(code | 0x80));
  return out;
}

}  // namespace dos
