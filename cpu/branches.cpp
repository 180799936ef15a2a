// Opcodes with bit 4 set: branches and calls, returns, the program-status
// instructions, rotates, decimal adjust, input/output (the console has no
// ports) and the undefined opcodes of that half; plus the branch target
// routines with the self-branch escape and the single-step skip.
#include "cpu/core.h"
#include "shell/state.h"

using cpu_core::Read;

namespace {

constexpr int kPage = console::kPageSize;

void Advance(int length) {
  Cpu.OperandLength = length;
  Cpu.IAR += length;
}

bool ConditionMet(int op) {
  const int c = op & 3;
  return c == 3 || c == cpu_core::ConditionCode();
}

// Bit 2 of a branch opcode: 0 two-byte relative, 1 three-byte absolute.
int BranchLength(int op) { return (op & 0x04) != 0 ? 3 : 2; }

void Branch(int op) {
  if ((op & 0x04) != 0) {
    BranchAbsolute();
  } else {
    BranchRelative();
  }
}

void BranchIf(bool taken, int op) {
  if (taken) {
    Branch(op);
  } else {
    Advance(BranchLength(op));
  }
}

void CallIf(bool taken, int op) {
  if (taken) {
    PushReturnAddress(BranchLength(op));
    Branch(op);
  } else {
    Advance(BranchLength(op));
  }
}

// ZBRR: page zero, displacement as an absolute address 0..63 or $1FC0-$1FFF.
void ZeroBranch() {
  Cpu.Page = 0;
  const int d = Read(Cpu.IAR + 1);
  int t = DisplacementTable[d];
  if (t < 0) t += kPage;
  if ((d & 0x80) != 0) {
    const int h = Read(t);
    Cpu.Page = (h >> 5) & 3;
    t = (h & 0x7F) * 256 + Read(t + 1);
  }
  Cpu.IAR = t;
  Cpu.OperandLength = 0;
}

// Target of the three-byte branch at IAR; a direct branch to its own address
// steps past itself when `escapeSelfBranch` is set.
void AbsoluteBranch(bool escapeSelfBranch) {
  const int s = Cpu.IAR;
  const int h = Read(Cpu.IAR + 1);
  const int t = (h & 0x7F) * 256 + Read(Cpu.IAR + 2);
  Cpu.OperandLength = 0;
  if ((h & 0x80) != 0) {
    const int h2 = Read(t);
    Cpu.Page = (h2 >> 5) & 3;
    Cpu.IAR = ((h2 & 0x7F) * 256 + Read(t + 1)) & 0x7FFF;
    return;
  }
  Cpu.IAR = t;
  if (Cpu.IAR == s && escapeSelfBranch) {  // branch to itself: step past it
    LogMessage("ERR:CPU forced out of recusive loop");
    LogMessage("        by software");
    Cpu.IAR += 3;
  }
  Cpu.IAR &= 0x7FFF;
  Cpu.Page = (h >> 5) & 3;
}

// BXA: absolute branch plus R3 of the selected bank. With R3 above 0 a base
// equal to the branch's own address is no branch to itself: no escape then.
void IndexedBranch() {
  const int r3 = Cpu.R[cpu_core::SelectRegister(3)];
  AbsoluteBranch(r3 == 0 && !EarlyCore());
  Cpu.IAR += r3;
}

// LPSU, CPSU, PPSU: bits 4-3 always set, Flag output follows, Sense can be set
// but not cleared.
void StorePsu(int value) {
  const int sense = Cpu.PSU & kPsuSense;
  Cpu.PSU = (value | kPsuAlwaysSet) & 0xFF;
  Cpu.FlagOut = (Cpu.PSU >> 6) & 1;
  Cpu.PSU |= sense;
}

void TestMask(int value, int mask) {
  Cpu.PSL = (Cpu.PSL & ~kPslCC) | ((value & mask) == mask ? kCCZero : kCCNegative);
}

void RotateRight(int& r) {
  const int o = r;
  int psl = Cpu.PSL;
  int n;
  if ((psl & kPslWC) != 0) {
    n = (o >> 1) | ((psl & kPslC) << 7);
    psl = (psl & ~(kPslC | kPslIDC)) | (o & 1) | (n & kPslIDC);  // IDC := bit 5 of n
  } else {
    n = (o >> 1) | ((o & 1) << 7);
  }
  if (((n ^ o) & 0x80) != 0) psl |= kPslOVF;
  Cpu.PSL = psl;
  r = n;
  cpu_core::SetCC(n);
}

void RotateLeft(int& r) {
  const int o = r;
  int psl = Cpu.PSL;
  int n;
  if ((psl & kPslWC) != 0) {
    n = ((o << 1) & 0xFF) | (psl & kPslC);
    psl = (psl & ~(kPslC | kPslIDC)) | ((o >> 7) & 1) | (n & kPslIDC);
  } else {
    n = ((o << 1) & 0xFF) | ((o >> 7) & 1);
  }
  if (((n ^ o) & 0x80) != 0) psl |= kPslOVF;
  Cpu.PSL = psl;
  r = n;
  cpu_core::SetCC(n);
}

void DecimalAdjust(int& r) {
  int hi = (r >> 4) & 0xF;
  int lo = r & 0xF;
  if ((Cpu.PSL & kPslC) == 0) hi += 10;
  if ((Cpu.PSL & kPslIDC) == 0) lo += 10;
  hi &= 0xF;
  if (hi > 9) hi -= 10;
  lo &= 0xF;
  if (lo > 9) lo -= 10;
  r = hi * 16 + lo;
  cpu_core::SetCC(r);
}

void ClearRegister(int& r, int length) {
  r = 0;
  cpu_core::SetCC(0);
  Advance(length);
}

void Undefined() {
  if (!EarlyCore()) LogMessage("ERR:Undefined CPU op code");
  Advance(1);
}

}  // namespace

#define CASE4(b) case (b): case (b) + 1: case (b) + 2: case (b) + 3

void BranchRelative() {
  const int d = Read(Cpu.IAR + 1);
  int t = Cpu.IAR + 2 + DisplacementTable[d];
  // Step out of a polling loop; an indirect branch's t is its pointer, not its target.
  if (t == Cpu.IAR - 2 && Shell.SingleStep == 1 && (d & 0x80) == 0 && !EarlyCore())
    t = Cpu.IAR + 2;
  const int base = (Cpu.Page & 3) * kPage;
  if (t < base) {
    t += kPage;
  } else if (t >= base + kPage) {
    t -= kPage;
  }
  if ((d & 0x80) != 0) {
    const int h = Read(t);
    Cpu.Page = (h >> 5) & 3;
    t = (h & 0x7F) * 256 + Read(t + 1);
  }
  Cpu.IAR = t & 0x7FFF;
  Cpu.OperandLength = 0;
}

void BranchAbsolute() { AbsoluteBranch(!EarlyCore()); }

void cpu_core::ExecuteControl(int op) {
  int& rn = Cpu.R[Cpu.RegIndex];
  switch (op) {
    case 0x10: case 0x11: case 0xB6: case 0xB7:
      Undefined();
      break;
    case 0x90: case 0x91:
      Advance(1);
      break;

    case 0x12:  // SPSU
      Cpu.PSU |= kPsuAlwaysSet;
      Cpu.R[0] = Cpu.PSU;
      Cpu.FlagOut = (Cpu.PSU >> 6) & 1;
      Advance(1);
      break;
    case 0x13:  // SPSL
      Cpu.R[0] = Cpu.PSL;
      Advance(1);
      break;
    case 0x92:  // LPSU
      StorePsu(Cpu.R[0]);
      Advance(1);
      break;
    case 0x93:  // LPSL
      Cpu.PSL = Cpu.R[0];
      Advance(1);
      break;
    case 0x74:  // CPSU
      StorePsu(Cpu.PSU & ~Read(Cpu.IAR + 1));
      Advance(2);
      break;
    case 0x75:  // CPSL
      Cpu.PSL &= ~Read(Cpu.IAR + 1);
      Advance(2);
      break;
    case 0x76:  // PPSU
      StorePsu(Cpu.PSU | Read(Cpu.IAR + 1));
      Advance(2);
      break;
    case 0x77:  // PPSL
      Cpu.PSL |= Read(Cpu.IAR + 1);
      Advance(2);
      break;
    case 0xB4:  // TPSU
      Cpu.PSU |= kPsuAlwaysSet;
      TestMask(Cpu.PSU, Read(Cpu.IAR + 1));
      Advance(2);
      break;
    case 0xB5:  // TPSL
      TestMask(Cpu.PSL, Read(Cpu.IAR + 1));
      Advance(2);
      break;
    CASE4(0xF4):  // TMI
      TestMask(rn, Read(Cpu.IAR + 1));
      Advance(2);
      break;

    CASE4(0x14):  // RETC
    CASE4(0x34):  // RETE
      Advance(1);
      if (ConditionMet(op)) PullReturnAddress();
      break;

    CASE4(0x18): CASE4(0x1C):  // BCTR, BCTA
      BranchIf(ConditionMet(op), op);
      break;
    CASE4(0x38): CASE4(0x3C):  // BSTR, BSTA
      CallIf(ConditionMet(op), op);
      break;
    CASE4(0x58): CASE4(0x5C):  // BRNR, BRNA
      BranchIf(rn != 0, op);
      break;
    CASE4(0x78): CASE4(0x7C):  // BSNR, BSNA
      CallIf(rn != 0, op);
      break;
    case 0x98: case 0x99: case 0x9A:  // BCFR
    case 0x9C: case 0x9D: case 0x9E:  // BCFA
      BranchIf((op & 3) != cpu_core::ConditionCode(), op);
      break;
    case 0xB8: case 0xB9: case 0xBA:  // BSFR
    case 0xBC: case 0xBD: case 0xBE:  // BSFA
      CallIf((op & 3) != cpu_core::ConditionCode(), op);
      break;
    CASE4(0xD8): CASE4(0xDC):  // BIRR, BIRA
      rn = (rn + 1) & 0xFF;
      BranchIf(rn != 0, op);
      break;
    CASE4(0xF8): CASE4(0xFC):  // BDRR, BDRA
      rn = (rn - 1) & 0xFF;
      BranchIf(rn != 0, op);
      break;

    case 0x9B:  // ZBRR
      ZeroBranch();
      break;
    case 0xBB:  // ZBSR
      PushReturnAddress(2);
      ZeroBranch();
      break;
    case 0x9F:  // BXA
      IndexedBranch();
      break;
    case 0xBF:  // BSXA
      PushReturnAddress(3);
      IndexedBranch();
      break;

    CASE4(0x50):  // RRR
      RotateRight(rn);
      Advance(1);
      break;
    CASE4(0xD0):  // RRL
      RotateLeft(rn);
      Advance(1);
      break;
    CASE4(0x94):  // DAR
      DecimalAdjust(rn);
      Advance(1);
      break;

    CASE4(0x30):  // REDC
      ClearRegister(rn, 1);
      break;
    CASE4(0x70):  // REDD; the early core changes nothing but IAR
      if (EarlyCore()) {
        Advance(1);
      } else {
        ClearRegister(rn, 1);
      }
      break;
    CASE4(0x54):  // REDE
      ClearRegister(rn, 2);
      break;
    CASE4(0xB0):  // WRTC
    CASE4(0xF0):  // WRTD
      Advance(1);
      break;
    CASE4(0xD4):  // WRTE
      Advance(2);
      break;

    default:  // opcodes with bit 4 clear never arrive here
      Advance(1);
      break;
  }
}
