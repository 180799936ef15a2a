// The interpreter loop body `StepCpu`: the cycle gate, decoding, operand
// address forming and the data instructions (opcodes with bit 4 clear:
// load, exclusive-or, and, inclusive-or, add, subtract, store, compare).
#include "cpu/core.h"
#include "shell/state.h"

using cpu_core::Read;

namespace {

constexpr int kPage = console::kPageSize;

int PageBase() { return (Cpu.Page & 3) * kPage; }

// Steps 1-3 of absolute operand forming: page, then one level of indirection.
int AbsoluteAddress(int b1) {
  int ea = (b1 & 0x1F) * 256 + Read(Cpu.IAR + 2);
  if (Cpu.Page > 0) ea += PageBase();
  if ((b1 & 0x80) != 0) {
    ea &= 0x7FFF;
    ea = (Read(ea) & 0x7F) * 256 + Read(ea + 1);
  }
  return ea & 0x7FFF;
}

void Add(int dst, int v) {
  const int o = Cpu.R[dst];
  const int cin = (Cpu.PSL & (kPslWC | kPslC)) == (kPslWC | kPslC) ? 1 : 0;
  int s = o + v + cin;
  int psl = Cpu.PSL & ~(kPslIDC | kPslOVF | kPslC);
  if (s > 255) {
    s &= 0xFF;
    psl |= kPslC;
  }
  if ((o < 128 && v < 128 && s >= 128) || (o >= 128 && v >= 128 && s < 128)) psl |= kPslOVF;
  if ((s & 0xF) < (o & 0xF)) psl |= kPslIDC;
  Cpu.PSL = psl;
  Cpu.R[dst] = s;
  cpu_core::SetCC(s);
}

void Subtract(int dst, int v) {
  const int o = Cpu.R[dst];
  const int bin = (Cpu.PSL & (kPslWC | kPslC)) == kPslWC ? 1 : 0;
  int s = o - v - bin;
  int psl = Cpu.PSL & ~(kPslIDC | kPslOVF | kPslC);
  if (s < 0) {
    s += 256;
  } else {
    psl |= kPslC;  // C = 1: no borrow
  }
  if (((o ^ v) & 0x80) != 0 && ((s ^ o) & 0x80) != 0) psl |= kPslOVF;
  if ((s & 0xF) <= (o & 0xF)) psl |= kPslIDC;
  Cpu.PSL = psl;
  Cpu.R[dst] = s;
  cpu_core::SetCC(s);
}

void Compare(int rc, int v) {
  int a = Cpu.R[rc];
  if ((Cpu.PSL & kPslCOM) == 0) {  // arithmetic: two's complement bytes
    a = static_cast<int8_t>(a);
    v = static_cast<int8_t>(v);
  }
  const int cc = a < v ? kCCNegative : (a > v ? kCCPositive : kCCZero);
  Cpu.PSL = (Cpu.PSL & ~kPslCC) | cc;
}

void StoreAt(int address, int value) {
  if (CheckWriteAddress(address) == 1) ConsoleMemory[address] = static_cast<uint8_t>(value);
}

// $C0-$CF.
void ExecuteStore(int mode) {
  int& rn = Cpu.R[Cpu.RegIndex];
  switch (mode) {
    case 0:  // STRZ
      Cpu.OperandLength = 1;
      if (Cpu.RegIndex != 0) {
        rn = Cpu.R[0];
        cpu_core::SetCC(rn);
      }
      break;
    case 1:  // undefined: acts as an immediate load
      if (!EarlyCore()) LogMessage("ERR:Undefined CPU op code");
      Cpu.OperandLength = 2;
      rn = Read(Cpu.IAR + 1);
      cpu_core::SetCC(rn);
      break;
    case 2:  // STRR
      Cpu.OperandLength = 2;
      StoreAt(RelativeOperandAddress(), rn);
      break;
    default: {  // STRA
      Cpu.OperandLength = 3;
      const int b1 = Read(Cpu.IAR + 1);
      const int ea = AbsoluteAddress(b1);
      switch (b1 & 0x60) {
        case 0x00: StoreAt(ea, rn); break;
        case 0x20: rn = (rn + 1) & 0xFF; StoreAt(ea + rn, Cpu.R[0]); break;
        case 0x40: rn = (rn - 1) & 0xFF; StoreAt(ea + rn, Cpu.R[0]); break;
        default: StoreAt(ea + rn, Cpu.R[0]); break;
      }
      break;
    }
  }
  Cpu.IAR += Cpu.OperandLength;
}

void ExecuteData(int op) {
  const int mode = (op >> 2) & 3;
  const int cls = op >> 5;
  if (cls == 6) {
    ExecuteStore(mode);
    return;
  }
  int v;
  int dst;
  int length;
  switch (mode) {
    case 0: v = Cpu.R[Cpu.RegIndex]; dst = 0; length = 1; break;
    case 1: v = Read(Cpu.IAR + 1); dst = Cpu.RegIndex; length = 2; break;
    case 2: v = Read(RelativeOperandAddress()); dst = Cpu.RegIndex; length = 2; break;
    default: v = FetchAbsoluteOperand(); dst = Cpu.RegIndex; length = 3; break;
  }
  int& d = Cpu.R[dst];
  switch (cls) {
    case 0: d = v; cpu_core::SetCC(d); break;            // LOD
    case 1: d ^= v; cpu_core::SetCC(d); break;           // EOR
    case 2: d &= v; cpu_core::SetCC(d); break;           // AND
    case 3: d |= v; cpu_core::SetCC(d); break;           // IOR
    case 4: Add(dst, v); break;                          // ADD
    case 5: Subtract(dst, v); break;                     // SUB
    default: Compare(dst, v); break;                     // COM
  }
  Cpu.OperandLength = length;
  Cpu.IAR += length;
}

}  // namespace

int RelativeOperandAddress() {
  const int d = Read(Cpu.IAR + 1);
  int a = Cpu.IAR + 2 + DisplacementTable[d];
  const int base = PageBase();
  if (a < base) {
    a += kPage;
  } else if (a >= base + kPage) {
    a -= kPage;
  }
  if ((d & 0x80) != 0) a = (Read(a) & 0x7F) * 256 + Read(a + 1);
  return a & 0x7FFF;
}

int FetchAbsoluteOperand() {
  const int b1 = Read(Cpu.IAR + 1);
  const int ea = AbsoluteAddress(b1);
  const int index = b1 & 0x60;
  if (index == 0x00) {
    const int value = Read(ea);
    // A plain absolute read of the sprite collision register clears it.
    if (ea == console::kSpriteCharacterCollisions) ConsoleMemory[console::kSpriteCharacterCollisions] = 0xFF;
    return value;
  }
  int& rn = Cpu.R[Cpu.RegIndex];
  if (index == 0x20) {
    rn = (rn + 1) & 0xFF;
  } else if (index == 0x40) {
    rn = (rn - 1) & 0xFF;
  }
  const int value = Read(ea + rn);
  Cpu.RegIndex = 0;
  return value;
}

void StepCpu(float budget) {
  Cpu.CycleAccumulator += budget;
  if (Cpu.CycleAccumulator < static_cast<float>(Cpu.LastCycles)) return;
  if (EarlyCore()) {
    if (Shell.Paused == 1) return;
  } else if (Shell.Paused == 1 || Shell.LibraryShown == 1 || Shell.StepMode > 0 ||
             Shell.SpriteView > 1) {
    return;
  }

  const int op = Read(Cpu.IAR);
  Cpu.Opcode = op;
  int cycles = CycleTable[op];
  if ((op & 0x08) != 0 && (Read(Cpu.IAR + 1) & 0x80) != 0) cycles += 6;  // indirect
  Cpu.LastCycles = cycles;
  Cpu.CycleAccumulator -= static_cast<float>(cycles);

  Cpu.RegIndex = cpu_core::SelectRegister(op);
  if ((op & 0x10) != 0) {
    cpu_core::ExecuteControl(op);
  } else {
    ExecuteData(op);
  }
  if (EarlyCore()) Cpu.IAR &= 0x7FFF;
}
