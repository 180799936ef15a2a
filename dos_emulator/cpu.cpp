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

EmulatorState& S() { return g.emu; }

uint8_t& Reg(int n) { return S().R[n & 3]; }

uint8_t FetchByte() { return Peek(S().PC++); }

void SetCc(uint8_t result) {
  uint8_t cc = (result & 0x80) ? 0x80 : (result == 0 ? 0x00 : 0x40);
  S().PSL = static_cast<uint8_t>((S().PSL & ~kCcMask) | cc);
}

uint16_t ReadPointer(uint32_t address) {
  return static_cast<uint16_t>(((Peek(address) << 8) | Peek(address + 1)) & 0x3FFF);
}

uint32_t RelativeAddress() {
  uint8_t d = FetchByte();
  int offset = (d & 0x40) ? (d & 0x3F) - 64 : (d & 0x3F);
  uint16_t pc = S().PC;
  uint32_t address = ((pc + offset) & 0x1FFF) | (pc & 0xE000);
  if (d & 0x80) address = ReadPointer(address);
  return address;
}

struct DataOperand {
  uint32_t address;
  int reg;  // register the operation uses (R0 when indexed)
};

DataOperand AbsoluteDataAddress(int reg) {
  uint8_t h = FetchByte();
  uint8_t l = FetchByte();
  uint32_t address = (((h & 0x1F) << 8) | l) | (S().PC & 0xE000);
  if (h & 0x80) address = ReadPointer(address);
  switch ((h >> 5) & 3) {
    case 0: return {address, reg};
    case 1: ++Reg(reg); break;
    case 2: --Reg(reg); break;
    default: break;
  }
  return {address + Reg(reg), 0};
}

uint32_t AbsoluteBranchAddress() {
  uint8_t h = FetchByte();
  uint8_t l = FetchByte();
  uint32_t address = ((h << 8) | l) & 0x3FFF;
  if (h & 0x80) address = ReadPointer(address);
  return address;
}

bool CcMatches(int c) { return c == 3 || (S().PSL & kCcMask) == (c << 6); }

uint8_t Add(uint8_t d, uint8_t s) {
  int cin = (S().PSL & kWc) ? (S().PSL & kCarry) : 0;
  int sum = d + s + cin;
  uint8_t r = static_cast<uint8_t>(sum);
  uint8_t psl = S().PSL & ~(kCarry | kIdc | kOvf);
  if (sum > 0xFF) psl |= kCarry;
  if ((d & 0x0F) + (s & 0x0F) + cin > 0x0F) psl |= kIdc;
  if (~(d ^ s) & (d ^ r) & 0x80) psl |= kOvf;
  S().PSL = psl;
  SetCc(r);
  return r;
}

uint8_t Sub(uint8_t d, uint8_t s) {
  int bin = (S().PSL & kWc) ? (S().PSL & kCarry) : 0;
  int diff = d - s - bin;
  uint8_t r = static_cast<uint8_t>(diff);
  uint8_t psl = S().PSL & ~(kCarry | kIdc | kOvf);
  if (diff < 0) psl |= kCarry;  // borrow
  if ((d & 0x0F) - (s & 0x0F) - bin < 0) psl |= kIdc;
  if ((d ^ s) & (d ^ r) & 0x80) psl |= kOvf;
  S().PSL = psl;
  SetCc(r);
  return r;
}

void Compare(uint8_t a, uint8_t b) {
  bool greater, less;
  if (S().PSL & kCom) {
    greater = a > b;
    less = a < b;
  } else {
    greater = static_cast<int8_t>(a) > static_cast<int8_t>(b);
    less = static_cast<int8_t>(a) < static_cast<int8_t>(b);
  }
  uint8_t cc = greater ? 0x40 : (less ? 0x80 : 0x00);
  S().PSL = static_cast<uint8_t>((S().PSL & ~kCcMask) | cc);
}

// The data operation of family `base` on the destination register.
void Operate(int base, int dest, uint8_t operand) {
  uint8_t& d = Reg(dest);
  switch (base) {
    case 0x00: d = operand; SetCc(d); break;
    case 0x20: d ^= operand; SetCc(d); break;
    case 0x40: d &= operand; SetCc(d); break;
    case 0x60: d |= operand; SetCc(d); break;
    case 0x80: d = Add(d, operand); break;
    case 0xA0: d = Sub(d, operand); break;
    case 0xE0: Compare(d, operand); break;
    default: break;
  }
}

void TestUnderMask(uint8_t value, uint8_t mask) {
  uint8_t cc = ((value & mask) == mask) ? 0x00 : 0x80;
  S().PSL = static_cast<uint8_t>((S().PSL & ~kCcMask) | cc);
}

void DecimalAdjust(uint8_t& r) {
  if (!(S().PSL & kCarry)) r = static_cast<uint8_t>(r + 0xA0);
  if (!(S().PSL & kIdc)) r = static_cast<uint8_t>((r & 0xF0) | ((r + 0x0A) & 0x0F));
}

void SetRotateFlags(uint8_t before, uint8_t after) {
  if ((before ^ after) & 0x80) S().PSL |= kOvf;
  S().PSL = static_cast<uint8_t>((S().PSL & ~kIdc) | (after & 0x20));
}

void RotateLeftThroughCarry(uint8_t& r) {
  uint8_t before = r;
  if (S().PSL & kWc) {
    uint8_t out = r >> 7;
    r = static_cast<uint8_t>((r << 1) | (S().PSL & kCarry));
    S().PSL = static_cast<uint8_t>((S().PSL & ~kCarry) | out);
  } else {
    r = static_cast<uint8_t>((r << 1) | (r >> 7));
  }
  SetRotateFlags(before, r);
}

void RotateRightThroughCarry(uint8_t& r) {
  uint8_t before = r;
  if (S().PSL & kWc) {
    uint8_t out = r & 1;
    r = static_cast<uint8_t>((r >> 1) | ((S().PSL & kCarry) << 7));
    S().PSL = static_cast<uint8_t>((S().PSL & ~kCarry) | out);
  } else {
    r = static_cast<uint8_t>((r >> 1) | (r << 7));
  }
  SetRotateFlags(before, r);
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

template <int O>
[[gnu::always_inline]] inline void Execute() {
  constexpr int r = O & 3;
  constexpr int hi = O & 0xF0;
  if constexpr (Trapping(O)) {
    TrapIllegalOpcode();
  } else {
    S().cycle_budget -= Cycles(O);
    if constexpr (O == 0x40) {  // halt
      ReenterDebugMonitor();
    } else if constexpr (O == 0xC0) {  // nop
    } else if constexpr ((O & 0x10) == 0) {
      // Load, store and arithmetic families: base = O & $E0, mode = O & $0C.
      constexpr int base = O & 0xE0;
      constexpr int mode = O & 0x0C;
      if constexpr (mode == 0x00) {
        if constexpr (base == 0xC0) Reg(r) = Reg(0);       // strz
        else if constexpr (base == 0xE0) Compare(Reg(0), Reg(r));
        else Operate(base, 0, Reg(r));
      } else if constexpr (mode == 0x04) {
        uint8_t v = FetchByte();
        if constexpr (base == 0xE0) Compare(Reg(r), v);
        else Operate(base, r, v);
      } else if constexpr (mode == 0x08) {
        uint32_t a = RelativeAddress();
        if constexpr (base == 0xC0) WriteConsoleRegister(a, Reg(r));
        else Operate(base, r, Peek(a));
      } else {
        DataOperand op = AbsoluteDataAddress(r);
        if constexpr (base == 0xC0) WriteConsoleRegister(op.address, Reg(op.reg));
        else Operate(base, op.reg, Peek(op.address));
      }
    } else if constexpr (O == 0x12) {
      Reg(0) = S().PSU;
    } else if constexpr (O == 0x13) {
      Reg(0) = S().PSL;
    } else if constexpr (O == 0x92) {
      WritePsu(Reg(0));
    } else if constexpr (O == 0x93) {
      WritePsl(Reg(0));
    } else if constexpr (O == 0x74) {
      WritePsu(S().PSU & ~FetchByte());
    } else if constexpr (O == 0x75) {
      WritePsl(S().PSL & ~FetchByte());
    } else if constexpr (O == 0x76) {
      WritePsu(S().PSU | FetchByte());
    } else if constexpr (O == 0x77) {
      WritePsl(S().PSL | FetchByte());
    } else if constexpr (O == 0xB4) {
      TestUnderMask(S().PSU, FetchByte());
    } else if constexpr (O == 0xB5) {
      TestUnderMask(S().PSL, FetchByte());
    } else if constexpr ((O & 0xFC) == 0xF4) {
      TestUnderMask(Reg(r), FetchByte());
    } else if constexpr ((O & 0xFC) == 0x94) {
      DecimalAdjust(Reg(r));
    } else if constexpr ((O & 0xFC) == 0xD0) {
      RotateLeftThroughCarry(Reg(r));
    } else if constexpr ((O & 0xFC) == 0x50) {
      RotateRightThroughCarry(Reg(r));
    } else if constexpr ((O & 0xFC) == 0x14) {
      if (CcMatches(r)) PopReturnStack();
    } else if constexpr ((O & 0xFC) == 0x34) {
      if (CcMatches(r)) {
        S().PSU &= static_cast<uint8_t>(~kInhibit);
        PopReturnStack();
      }
    } else {
      // Branches: bit 2 selects absolute, the high nibble the kind.
      uint32_t target;
      if constexpr (O & 0x04) target = AbsoluteBranchAddress();
      else target = RelativeAddress();
      bool taken, call = false;
      if constexpr (hi == 0x10) taken = CcMatches(r);
      else if constexpr (hi == 0x30) taken = CcMatches(r), call = true;
      else if constexpr (hi == 0x90) taken = r == 3 || !CcMatches(r);
      else if constexpr (hi == 0xB0) taken = r == 3 || !CcMatches(r), call = true;
      else if constexpr (hi == 0x50) taken = Reg(r) != 0;
      else if constexpr (hi == 0x70) taken = Reg(r) != 0, call = true;
      else if constexpr (hi == 0xD0) taken = ++Reg(r) != 0;
      else taken = --Reg(r) != 0;  // $F8-$FF
      if (taken) {
        if (call) PushReturnStack();
        S().PC = static_cast<uint16_t>(target);
      }
    }
  }
}

template <int O>
void OpcodeHandler() {
  Execute<O>();
}

template <std::size_t... I>
constexpr std::array<Handler, 256> MakeTable(std::index_sequence<I...>) {
  return {&OpcodeHandler<static_cast<int>(I)>...};
}

}  // namespace

const std::array<Handler, 256> HandlerTable = MakeTable(std::make_index_sequence<256>{});

void RunScanline() {
  EmulatorState& e = S();
  do {
    switch (FetchByte()) {
#define PMEMU_OP(n) \
  case (n): Execute<(n)>(); break;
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
}

bool IsTrappingOpcode(uint8_t opcode) { return Trapping(opcode); }

void WritePsl(uint8_t value) {
  if ((value ^ S().PSL) & kRs)
    for (int i = 0; i < 3; ++i) std::swap(S().R[i + 1], S().Rb[i]);
  S().PSL = value;
}

void WritePsu(uint8_t value) {
  S().PSU = static_cast<uint8_t>((S().PSU & kSense) | (value & 0x7F));
}

void PushReturnStack() {
  int sp = S().PSU & kSpMask;
  S().return_stack[sp] = S().PC;
  S().PSU = static_cast<uint8_t>((S().PSU & ~kSpMask) | ((sp + 1) & 7));
}

void PopReturnStack() {
  int sp = ((S().PSU & kSpMask) - 1) & 7;
  S().PSU = static_cast<uint8_t>((S().PSU & ~kSpMask) | sp);
  S().PC = S().return_stack[sp];
  S().return_stack[sp] = 0x3FFF;
}

void TrapIllegalOpcode() {
  --S().PC;
  ReenterDebugMonitor();
}

}  // namespace pmemu
