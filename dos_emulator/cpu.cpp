// The 2650 core: one handler per opcode in HandlerTable, each generated from
// its opcode's family by OpcodeHandler<op>. Handlers run with PC past the
// opcode, charge their cycles to the budget, read memory directly and store
// only through WriteConsoleRegister.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

#include "dos_emulator/pmemu.h"

namespace pmemu {

namespace {

// The registers during a run of instructions: the scalars in a local copy,
// which the compiler keeps in machine registers, the register banks and the
// return stack where they are.
struct Registers {
  explicit Registers(EmulatorState& s)
      : R(s.R), Rb(s.Rb), return_stack(s.return_stack), PC(s.PC),
        cycle_budget(s.cycle_budget), PSU(s.PSU), PSL(s.PSL) {}
  void WriteBack(EmulatorState& s) const {
    s.PC = PC;
    s.cycle_budget = cycle_budget;
    s.PSU = PSU;
    s.PSL = PSL;
  }
  uint8_t (&R)[4];
  uint8_t (&Rb)[3];
  uint16_t (&return_stack)[8];
  uint16_t PC;
  int32_t cycle_budget;
  uint8_t PSU;
  uint8_t PSL;
};

// The registers as they are when the monitor is entered.
inline void Leave(EmulatorState&) {}
inline void Leave(const Registers& e) { e.WriteBack(g.emu); }

template <typename E>
[[gnu::always_inline]] inline void WritePslIn(E& e, uint8_t value) {
  if ((value ^ e.PSL) & kRs)
    for (int i = 0; i < 3; ++i) std::swap(e.R[i + 1], e.Rb[i]);
  e.PSL = value;
}

template <typename E>
[[gnu::always_inline]] inline void WritePsuIn(E& e, uint8_t value) {
  e.PSU = static_cast<uint8_t>((e.PSU & kSense) | (value & 0x7F));
}

template <typename E>
[[gnu::always_inline]] inline void PushIn(E& e) {
  int sp = e.PSU & kSpMask;
  e.return_stack[sp] = e.PC;
  e.PSU = static_cast<uint8_t>((e.PSU & ~kSpMask) | ((sp + 1) & 7));
}

template <typename E>
[[gnu::always_inline]] inline void PopIn(E& e) {
  int sp = ((e.PSU & kSpMask) - 1) & 7;
  e.PSU = static_cast<uint8_t>((e.PSU & ~kSpMask) | sp);
  e.PC = e.return_stack[sp];
  e.return_stack[sp] = 0x3FFF;
}

template <typename E>
[[gnu::always_inline]] inline uint8_t& Reg(E& e, int n) { return e.R[n & 3]; }

template <typename E>
[[gnu::always_inline]] inline uint8_t FetchByte(E& e) { return Peek(e.PC++); }

template <typename E>
[[gnu::always_inline]] inline void SetCc(E& e, uint8_t result) {
  uint8_t cc = (result & 0x80) ? 0x80 : (result == 0 ? 0x00 : 0x40);
  e.PSL = static_cast<uint8_t>((e.PSL & ~kCcMask) | cc);
}

[[gnu::always_inline]] inline uint16_t ReadPointer(uint32_t address) {
  return static_cast<uint16_t>(((Peek(address) << 8) | Peek(address + 1)) & 0x3FFF);
}

template <typename E>
[[gnu::always_inline]] inline uint32_t RelativeAddress(E& e) {
  uint8_t d = FetchByte(e);
  int offset = (d & 0x40) ? (d & 0x3F) - 64 : (d & 0x3F);
  uint16_t pc = e.PC;
  uint32_t address = ((pc + offset) & 0x1FFF) | (pc & 0xE000);
  if (d & 0x80) address = ReadPointer(address);
  return address;
}

struct DataOperand {
  uint32_t address;
  int reg;  // register the operation uses (R0 when indexed)
};

template <typename E>
[[gnu::always_inline]] inline DataOperand AbsoluteDataAddress(E& e, int reg) {
  uint8_t h = FetchByte(e);
  uint8_t l = FetchByte(e);
  uint32_t address = (((h & 0x1F) << 8) | l) | (e.PC & 0xE000);
  if (h & 0x80) address = ReadPointer(address);
  switch ((h >> 5) & 3) {
    case 0: return {address, reg};
    case 1: ++Reg(e, reg); break;
    case 2: --Reg(e, reg); break;
    default: break;
  }
  return {address + Reg(e, reg), 0};
}

template <typename E>
[[gnu::always_inline]] inline uint32_t AbsoluteBranchAddress(E& e) {
  uint8_t h = FetchByte(e);
  uint8_t l = FetchByte(e);
  uint32_t address = ((h << 8) | l) & 0x3FFF;
  if (h & 0x80) address = ReadPointer(address);
  return address;
}

template <typename E>
[[gnu::always_inline]] inline bool CcMatches(E& e, int c) { return c == 3 || (e.PSL & kCcMask) == (c << 6); }

template <typename E>
[[gnu::always_inline]] inline uint8_t Add(E& e, uint8_t d, uint8_t s) {
  int cin = (e.PSL & kWc) ? (e.PSL & kCarry) : 0;
  int sum = d + s + cin;
  uint8_t r = static_cast<uint8_t>(sum);
  uint8_t psl = e.PSL & ~(kCarry | kIdc | kOvf);
  if (sum > 0xFF) psl |= kCarry;
  if ((d & 0x0F) + (s & 0x0F) + cin > 0x0F) psl |= kIdc;
  if (~(d ^ s) & (d ^ r) & 0x80) psl |= kOvf;
  e.PSL = psl;
  SetCc(e, r);
  return r;
}

template <typename E>
[[gnu::always_inline]] inline uint8_t Sub(E& e, uint8_t d, uint8_t s) {
  int bin = (e.PSL & kWc) ? (e.PSL & kCarry) : 0;
  int diff = d - s - bin;
  uint8_t r = static_cast<uint8_t>(diff);
  uint8_t psl = e.PSL & ~(kCarry | kIdc | kOvf);
  if (diff < 0) psl |= kCarry;  // borrow
  if ((d & 0x0F) - (s & 0x0F) - bin < 0) psl |= kIdc;
  if ((d ^ s) & (d ^ r) & 0x80) psl |= kOvf;
  e.PSL = psl;
  SetCc(e, r);
  return r;
}

template <typename E>
[[gnu::always_inline]] inline void Compare(E& e, uint8_t a, uint8_t b) {
  bool greater, less;
  if (e.PSL & kCom) {
    greater = a > b;
    less = a < b;
  } else {
    greater = static_cast<int8_t>(a) > static_cast<int8_t>(b);
    less = static_cast<int8_t>(a) < static_cast<int8_t>(b);
  }
  uint8_t cc = greater ? 0x40 : (less ? 0x80 : 0x00);
  e.PSL = static_cast<uint8_t>((e.PSL & ~kCcMask) | cc);
}

// The data operation of family `base` on the destination register.
template <typename E>
[[gnu::always_inline]] inline void Operate(E& e, int base, int dest, uint8_t operand) {
  uint8_t& d = Reg(e, dest);
  switch (base) {
    case 0x00: d = operand; SetCc(e, d); break;
    case 0x20: d ^= operand; SetCc(e, d); break;
    case 0x40: d &= operand; SetCc(e, d); break;
    case 0x60: d |= operand; SetCc(e, d); break;
    case 0x80: d = Add(e, d, operand); break;
    case 0xA0: d = Sub(e, d, operand); break;
    case 0xE0: Compare(e, d, operand); break;
    default: break;
  }
}

template <typename E>
[[gnu::always_inline]] inline void TestUnderMask(E& e, uint8_t value, uint8_t mask) {
  uint8_t cc = ((value & mask) == mask) ? 0x00 : 0x80;
  e.PSL = static_cast<uint8_t>((e.PSL & ~kCcMask) | cc);
}

template <typename E>
[[gnu::always_inline]] inline void DecimalAdjust(E& e, uint8_t& r) {
  if (!(e.PSL & kCarry)) r = static_cast<uint8_t>(r + 0xA0);
  if (!(e.PSL & kIdc)) r = static_cast<uint8_t>((r & 0xF0) | ((r + 0x0A) & 0x0F));
}

template <typename E>
[[gnu::always_inline]] inline void SetRotateFlags(E& e, uint8_t before, uint8_t after) {
  if ((before ^ after) & 0x80) e.PSL |= kOvf;
  e.PSL = static_cast<uint8_t>((e.PSL & ~kIdc) | (after & 0x20));
}

template <typename E>
[[gnu::always_inline]] inline void RotateLeftThroughCarry(E& e, uint8_t& r) {
  uint8_t before = r;
  if (e.PSL & kWc) {
    uint8_t out = r >> 7;
    r = static_cast<uint8_t>((r << 1) | (e.PSL & kCarry));
    e.PSL = static_cast<uint8_t>((e.PSL & ~kCarry) | out);
  } else {
    r = static_cast<uint8_t>((r << 1) | (r >> 7));
  }
  SetRotateFlags(e, before, r);
}

template <typename E>
[[gnu::always_inline]] inline void RotateRightThroughCarry(E& e, uint8_t& r) {
  uint8_t before = r;
  if (e.PSL & kWc) {
    uint8_t out = r & 1;
    r = static_cast<uint8_t>((r >> 1) | ((e.PSL & kCarry) << 7));
    e.PSL = static_cast<uint8_t>((e.PSL & ~kCarry) | out);
  } else {
    r = static_cast<uint8_t>((r >> 1) | (r << 7));
  }
  SetRotateFlags(e, before, r);
}

constexpr bool Trapping(int o) {
  return o == 0x10 || o == 0x11 || (o >= 0x30 && o <= 0x33) || (o >= 0x54 && o <= 0x57) ||
         (o >= 0x70 && o <= 0x73) || o == 0x90 || o == 0x91 || (o >= 0xB0 && o <= 0xB3) ||
         o == 0xB6 || o == 0xB7 || (o >= 0xC4 && o <= 0xC7) || (o >= 0xD4 && o <= 0xD7) ||
         (o >= 0xF0 && o <= 0xF3);
}

constexpr int Cycles(int o) {
  if (o & 0x10) return 3;
  if (!(o & 0x08)) return 2;
  return (o & 0x04) ? 4 : 3;
}

// Skipping iterations of short loops (RunScanline only). Within a scanline
// nothing but the processor's own stores changes memory or PSU. So in a loop
// that stores nothing, writes neither PSL nor PSU and leaves its straight
// body only by the closing branch, an iteration depends on the registers
// alone, but for counters: an ADDI or SUBI (with WC clear) whose register
// nothing else touches and whose flags are overwritten before anything reads
// them round the loop, and the closing BIRR or BDRR whose register nothing
// else touches. When two arrivals at the head one iteration apart in one
// scanline agree but for the counters, which moved by their steps, every
// further iteration does the same. Those are skipped by stepping the counters,
// up to where the BIRR or BDRR would leave, but for the last whole iteration
// the budget allows: that one runs, and writes the counters' flags afresh
// before the scanline can end.

constexpr uint8_t kArithmetic = kCcMask | kCarry | kIdc | kOvf;
constexpr int kLoopBytes = sizeof ShortLoop::code;

// The 16 bytes from `head` (at most $3FF0).
void ReadCode(uint16_t head, uint64_t (&words)[2]) {
  std::memcpy(words, g.memory + head, sizeof words);
}

constexpr int Length(int o) {
  if (!(o & 0x10)) return (o & 0x0C) == 0 ? 1 : (o & 0x0C) == 0x0C ? 3 : 2;
  if ((o & 0x18) == 0x18) return (o & 0x04) ? 3 : 2;
  return ((o & 0xFC) == 0x74 || o == 0xB4 || o == 0xB5 || (o & 0xFC) == 0xF4) ? 2 : 1;
}

// What an instruction reads and writes: registers (bit n: Rn of the bank RS
// selects) and PSL bits; `flag_writes` only those it always writes.
// `allowed` is false for what rules skipping out.
struct Footprint {
  bool allowed = true;
  uint8_t reads = 0, writes = 0, flag_reads = 0, flag_writes = 0;
};

// `b1` is the byte after the opcode.
constexpr Footprint FootprintOf(int o, uint8_t b1) {
  Footprint f;
  const auto reg = static_cast<uint8_t>(1 << (o & 3));
  if (Trapping(o) || o == 0x40) {
    f.allowed = false;
  } else if (o == 0xC0) {
  } else if (!(o & 0x10)) {
    const int base = o & 0xE0;
    const int mode = o & 0x0C;
    if (base == 0xC0) {
      if (mode != 0) f.allowed = false;  // stores
      else f.reads = 1, f.writes = reg;  // strz
      return f;
    }
    uint8_t dest = reg;
    if (mode == 0) {
      dest = 1;
      f.reads = reg;
    } else if (mode == 0x0C && (b1 & 0x60)) {  // indexed: R0 takes the result
      dest = 1;
      f.reads = reg;
      if ((b1 & 0x60) != 0x60) f.writes = reg;
    }
    if (base != 0x00) f.reads |= dest;
    if (base != 0xE0) f.writes |= dest;
    if (base == 0xE0) f.flag_reads = kCom, f.flag_writes = kCcMask;
    else if (base == 0x80 || base == 0xA0) f.flag_reads = kWc | kCarry, f.flag_writes = kArithmetic;
    else f.flag_writes = kCcMask;
  } else if ((o & 0x18) == 0x18) {  // the closing branch
    const int hi = o & 0xF0;
    if (hi == 0x10 || hi == 0x90) f.flag_reads = (o & 3) == 3 ? 0 : kCcMask;
    else if (hi == 0x50) f.reads = reg;
    else if (hi == 0xD0 || hi == 0xF0) f.reads = f.writes = reg;
    else f.allowed = false;  // calls
  } else if (o == 0x12) {  // spsu
    f.writes = 1;
  } else if (o == 0x13) {  // spsl
    f.writes = 1;
    f.flag_reads = 0xFF;
  } else if (o == 0xB4) {  // tpsu
    f.flag_writes = kCcMask;
  } else if (o == 0xB5) {  // tpsl
    f.flag_reads = 0xFF;
    f.flag_writes = kCcMask;
  } else if ((o & 0xFC) == 0xF4) {  // tmi
    f.reads = reg;
    f.flag_writes = kCcMask;
  } else if ((o & 0xFC) == 0x94) {  // dar
    f.reads = f.writes = reg;
    f.flag_reads = kCarry | kIdc;
  } else if ((o & 0xFC) == 0x50 || (o & 0xFC) == 0xD0) {  // rrr, rrl
    f.reads = f.writes = reg;
    f.flag_reads = kWc | kCarry | kOvf;
    f.flag_writes = kIdc;
  } else {
    f.allowed = false;  // returns, PSU and PSL writers
  }
  return f;
}

// Looks at the bytes from `head` to the branch at `branch` and fills `loop`.
void AnalyseLoop(ShortLoop& loop, uint16_t head, uint16_t branch) {
  loop = ShortLoop{};
  loop.known = true;
  loop.head = head;
  loop.branch = branch;
  if (branch >= kMemorySize) return;
  const int end = branch + Length(Peek(branch));
  if (end - head > kLoopBytes || head + kLoopBytes > static_cast<int>(kMemorySize)) return;
  if ((Peek(branch) & 0x18) != 0x18 || (Peek(branch + 1) & 0x80)) return;  // indirect
  Footprint f[kLoopBytes];
  int ops[kLoopBytes], address[kLoopBytes];
  int n = 0;
  int at = head;
  for (; at <= branch; at += Length(ops[n++])) {
    ops[n] = Peek(at);
    address[n] = at;
    f[n] = FootprintOf(ops[n], Peek(at + 1));
    if (!f[n].allowed || (at < branch && (ops[n] & 0x18) == 0x18)) return;
  }
  if (address[n - 1] != branch) return;
  bool counter[kLoopBytes] = {};
  for (int k = 0; k < n; ++k) {
    const int op = ops[k];
    const bool add_sub = (op & 0xDC) == 0x84;  // addi, subi
    const bool closing = k == n - 1 && (op & 0xD0) == 0xD0;  // birr, bdrr
    if (!add_sub && !closing) continue;
    const auto reg = static_cast<uint8_t>(1 << (op & 3));
    bool alone = true;
    for (int j = 0; j < n; ++j)
      if (j != k && ((f[j].reads | f[j].writes) & reg)) alone = false;
    if (add_sub) {
      // Its flags are overwritten before anything reads them, round the loop.
      uint8_t pending = kArithmetic;
      for (int j = (k + 1) % n; j != k && pending; j = (j + 1) % n) {
        if (f[j].flag_reads & pending) alone = false;
        pending = static_cast<uint8_t>(pending & ~f[j].flag_writes);
      }
    }
    if (!alone) continue;
    counter[k] = true;
    const int v = Peek(address[k] + 1);
    if (add_sub) {
      loop.step[op & 3] = static_cast<uint8_t>((op & 0x20) ? -v : v);
      loop.needs_no_carry = true;
    } else {
      loop.exit_step = (op & 0x20) ? -1 : 1;
      loop.exit_reg = static_cast<uint8_t>(op & 3);
      loop.step[op & 3] = static_cast<uint8_t>(loop.exit_step);
    }
  }
  // The flags an ADDI or SUBI counter writes last differ from arrival to
  // arrival; every other PSL bit repeats with the registers.
  uint8_t later = 0, stepping = 0;
  for (int k = n - 1; k >= 0; --k) {
    if (counter[k]) stepping = static_cast<uint8_t>(stepping | (f[k].flag_writes & ~later));
    later = static_cast<uint8_t>(later | f[k].flag_writes);
  }
  loop.psl_mask = static_cast<uint8_t>(~stepping);
  for (int k = 0; k < n; ++k) loop.cost += Cycles(ops[k]);
  for (int i = 0; i < end - head; ++i) loop.mask[i / 8] |= uint64_t{0xFF} << (8 * (i % 8));
  ReadCode(head, loop.code);
  for (int i = 0; i < 2; ++i) loop.code[i] &= loop.mask[i];
  loop.skips = true;
}

// The closing branch at `branch` was taken back to `head`, leaving `budget`;
// returns the budget after skipping, with the counters in g.emu.R moved on.
[[gnu::noinline]] int32_t ArriveAtLoop(uint16_t head, uint16_t branch, int32_t budget,
                                       uint8_t psl) {
  ShortLoop& loop = g.short_loops[((head * 0x9E3779B1u) ^ (branch * 0x85EBCA77u)) >> 26];
  if (!loop.known || loop.head != head || loop.branch != branch) AnalyseLoop(loop, head, branch);
  // A skip needs the budget of two iterations, one skipped and one left to
  // run; the budget only falls within a scanline, so no later arrival skips.
  if (!loop.skips || budget < 2 * loop.cost) return budget;
  uint8_t* R = g.emu.R;
  uint32_t now;
  std::memcpy(&now, R, sizeof now);
  // One iteration since the last arrival, in this scanline: only the loop
  // ran, so its code is as it was then.
  if (loop.scanline == g.scanline_serial && int64_t{loop.budget} - budget == loop.cost) {
    if (now == loop.next_R && ((loop.PSL ^ psl) & loop.psl_mask) == 0 &&
        !(loop.needs_no_carry && (psl & kWc))) {
      // Every further iteration repeats this one. One whole iteration is
      // left to run.
      int32_t k = budget / loop.cost - 1;
      if (loop.exit_step != 0) {
        // Taken branches left before the counter reaches 0.
        const int v = R[loop.exit_reg];
        k = std::min(k, loop.exit_step < 0 ? (v - 1) & 255 : (255 - v) & 255);
      }
      if (k > 0) {
        for (int i = 0; i < 4; ++i)
          R[i] = static_cast<uint8_t>(R[i] + static_cast<uint32_t>(k) * loop.step[i]);
        std::memcpy(&now, R, sizeof now);
        budget -= k * loop.cost;
      }
    }
  } else {
    uint64_t code[2];
    ReadCode(head, code);
    if (((code[0] ^ loop.code[0]) & loop.mask[0]) | ((code[1] ^ loop.code[1]) & loop.mask[1])) {
      AnalyseLoop(loop, head, branch);
      if (!loop.skips) return budget;
    }
  }
  loop.scanline = g.scanline_serial;
  loop.budget = budget;
  uint8_t next[4];
  for (int i = 0; i < 4; ++i) next[i] = static_cast<uint8_t>(R[i] + loop.step[i]);
  std::memcpy(&loop.next_R, next, sizeof next);
  loop.PSL = psl;
  return budget;
}

template <int O, typename E>
[[gnu::always_inline]] inline void Execute(E& e) {
  constexpr int r = O & 3;
  constexpr int hi = O & 0xF0;
  if constexpr (Trapping(O)) {
    --e.PC;
    Leave(e);
    ReenterDebugMonitor();
  } else {
    e.cycle_budget -= Cycles(O);
    if constexpr (O == 0x40) {  // halt
      Leave(e);
      ReenterDebugMonitor();
    } else if constexpr (O == 0xC0) {  // nop
    } else if constexpr ((O & 0x10) == 0) {
      // Load, store and arithmetic families: base = O & $E0, mode = O & $0C.
      constexpr int base = O & 0xE0;
      constexpr int mode = O & 0x0C;
      if constexpr (mode == 0x00) {
        if constexpr (base == 0xC0) Reg(e, r) = Reg(e, 0);       // strz
        else if constexpr (base == 0xE0) Compare(e, Reg(e, 0), Reg(e, r));
        else Operate(e, base, 0, Reg(e, r));
      } else if constexpr (mode == 0x04) {
        uint8_t v = FetchByte(e);
        if constexpr (base == 0xE0) Compare(e, Reg(e, r), v);
        else Operate(e, base, r, v);
      } else if constexpr (mode == 0x08) {
        uint32_t a = RelativeAddress(e);
        if constexpr (base == 0xC0) WriteConsoleRegister(a, Reg(e, r));
        else Operate(e, base, r, Peek(a));
      } else {
        DataOperand op = AbsoluteDataAddress(e, r);
        if constexpr (base == 0xC0) WriteConsoleRegister(op.address, Reg(e, op.reg));
        else Operate(e, base, op.reg, Peek(op.address));
      }
    } else if constexpr (O == 0x12) {
      Reg(e, 0) = e.PSU;
    } else if constexpr (O == 0x13) {
      Reg(e, 0) = e.PSL;
    } else if constexpr (O == 0x92) {
      WritePsuIn(e, Reg(e, 0));
    } else if constexpr (O == 0x93) {
      WritePslIn(e, Reg(e, 0));
    } else if constexpr (O == 0x74) {
      WritePsuIn(e, e.PSU & ~FetchByte(e));
    } else if constexpr (O == 0x75) {
      WritePslIn(e, e.PSL & ~FetchByte(e));
    } else if constexpr (O == 0x76) {
      WritePsuIn(e, e.PSU | FetchByte(e));
    } else if constexpr (O == 0x77) {
      WritePslIn(e, e.PSL | FetchByte(e));
    } else if constexpr (O == 0xB4) {
      TestUnderMask(e, e.PSU, FetchByte(e));
    } else if constexpr (O == 0xB5) {
      TestUnderMask(e, e.PSL, FetchByte(e));
    } else if constexpr ((O & 0xFC) == 0xF4) {
      TestUnderMask(e, Reg(e, r), FetchByte(e));
    } else if constexpr ((O & 0xFC) == 0x94) {
      DecimalAdjust(e, Reg(e, r));
    } else if constexpr ((O & 0xFC) == 0xD0) {
      RotateLeftThroughCarry(e, Reg(e, r));
    } else if constexpr ((O & 0xFC) == 0x50) {
      RotateRightThroughCarry(e, Reg(e, r));
    } else if constexpr ((O & 0xFC) == 0x14) {
      if (CcMatches(e, r)) PopIn(e);
    } else if constexpr ((O & 0xFC) == 0x34) {
      if (CcMatches(e, r)) {
        e.PSU &= static_cast<uint8_t>(~kInhibit);
        PopIn(e);
      }
    } else {
      // Branches: bit 2 selects absolute, the high nibble the kind.
      [[maybe_unused]] const auto at = static_cast<uint16_t>(e.PC - 1);
      uint32_t target;
      if constexpr (O & 0x04) target = AbsoluteBranchAddress(e);
      else target = RelativeAddress(e);
      bool taken, call = false;
      if constexpr (hi == 0x10) taken = CcMatches(e, r);
      else if constexpr (hi == 0x30) taken = CcMatches(e, r), call = true;
      else if constexpr (hi == 0x90) taken = r == 3 || !CcMatches(e, r);
      else if constexpr (hi == 0xB0) taken = r == 3 || !CcMatches(e, r), call = true;
      else if constexpr (hi == 0x50) taken = Reg(e, r) != 0;
      else if constexpr (hi == 0x70) taken = Reg(e, r) != 0, call = true;
      else if constexpr (hi == 0xD0) taken = ++Reg(e, r) != 0;
      else taken = --Reg(e, r) != 0;  // $F8-$FF
      if (taken) {
        if (call) PushIn(e);
        e.PC = static_cast<uint16_t>(target);
        if constexpr (std::is_same_v<E, Registers> && hi != 0x30 && hi != 0x70 && hi != 0xB0) {
          if (target <= at) e.cycle_budget = ArriveAtLoop(e.PC, at, e.cycle_budget, e.PSL);
        }
      }
    }
  }
}

template <int O>
void OpcodeHandler() {
  Execute<O>(g.emu);
}

template <std::size_t... I>
constexpr std::array<Handler, 256> MakeTable(std::index_sequence<I...>) {
  return {&OpcodeHandler<static_cast<int>(I)>...};
}

}  // namespace

const std::array<Handler, 256> HandlerTable = MakeTable(std::make_index_sequence<256>{});

void RunScanline() {
  // The registers are worked on in a copy, which the compiler keeps in
  // machine registers, and written back at the end (or before a monitor entry).
  Registers e(g.emu);
  ++g.scanline_serial;
  do {
    switch (FetchByte(e)) {
#define PMEMU_OP(n) \
  case (n): Execute<(n)>(e); break;
#define PMEMU_OP4(n) PMEMU_OP(n) PMEMU_OP((n) + 1) PMEMU_OP((n) + 2) PMEMU_OP((n) + 3)
#define PMEMU_OP16(n) PMEMU_OP4(n) PMEMU_OP4((n) + 4) PMEMU_OP4((n) + 8) PMEMU_OP4((n) + 12)
#define PMEMU_OP64(n) PMEMU_OP16(n) PMEMU_OP16((n) + 16) PMEMU_OP16((n) + 32) PMEMU_OP16((n) + 48)
      PMEMU_OP64(0x00)
      PMEMU_OP64(0x40)
      PMEMU_OP64(0x80)
      PMEMU_OP64(0xC0)
#undef PMEMU_OP64
#undef PMEMU_OP16
#undef PMEMU_OP4
#undef PMEMU_OP
    }
  } while (e.cycle_budget >= 0);
  e.WriteBack(g.emu);
}

bool IsTrappingOpcode(uint8_t opcode) { return Trapping(opcode); }

void WritePsl(uint8_t value) { WritePslIn(g.emu, value); }
void WritePsu(uint8_t value) { WritePsuIn(g.emu, value); }
void PushReturnStack() { PushIn(g.emu); }
void PopReturnStack() { PopIn(g.emu); }

void TrapIllegalOpcode() {
  --g.emu.PC;
  ReenterDebugMonitor();
}

}  // namespace pmemu
