// The 2650 core: one handler per opcode in HandlerTable, each generated from
// its opcode's family by OpcodeHandler<op>. Handlers run with PC past the
// opcode, charge their cycles to the budget, read memory directly and store
// only through WriteConsoleRegister.
#include <array>
#include <cstddef>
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
