// Per-opcode tables of the interpreter, known at compile time so that each
// opcode's handler carries its own cost.
#pragma once

#include <array>

// Clock periods per opcode, one row per high digit (indirect operands add 6
// on top, see StepCpu).
inline constexpr std::array<int, 256> CycleTable = {
    // x0-x3        x4-x7        x8-xB        xC-xF
    6, 6, 6, 6,   6, 6, 6, 6,   9, 9, 9, 9,   12, 12, 12, 12,  // $00 LODZ LODI LODR LODA
    3, 3, 6, 6,   9, 9, 9, 9,   9, 9, 9, 9,   9, 9, 9, 9,      // $10 -- SPSU SPSL RETC BCTR BCTA
    6, 6, 6, 6,   6, 6, 6, 6,   9, 9, 9, 9,   12, 12, 12, 12,  // $20 EORZ EORI EORR EORA
    6, 6, 6, 6,   9, 9, 9, 9,   9, 9, 9, 9,   9, 9, 9, 9,      // $30 REDC RETE BSTR BSTA
    6, 6, 6, 6,   6, 6, 6, 6,   9, 9, 9, 9,   12, 12, 12, 12,  // $40 ANDZ ANDI ANDR ANDA
    6, 6, 6, 6,   9, 9, 9, 9,   9, 9, 9, 9,   9, 9, 9, 9,      // $50 RRR REDE BRNR BRNA
    6, 6, 6, 6,   6, 6, 6, 6,   9, 9, 9, 9,   12, 12, 12, 12,  // $60 IORZ IORI IORR IORA
    6, 6, 6, 6,   9, 9, 9, 9,   9, 9, 9, 9,   9, 9, 9, 9,      // $70 REDD CPSU CPSL PPSU PPSL BSNR BSNA
    6, 6, 6, 6,   6, 6, 6, 6,   9, 9, 9, 9,   12, 12, 12, 12,  // $80 ADDZ ADDI ADDR ADDA
    3, 3, 6, 6,   9, 9, 9, 9,   9, 9, 9, 9,   9, 9, 9, 9,      // $90 -- LPSU LPSL DAR BCFR ZBRR BCFA BXA
    6, 6, 6, 6,   6, 6, 6, 6,   9, 9, 9, 9,   12, 12, 12, 12,  // $A0 SUBZ SUBI SUBR SUBA
    6, 6, 6, 6,   9, 9, 3, 3,   9, 9, 9, 9,   9, 9, 9, 9,      // $B0 WRTC TPSU TPSL -- BSFR ZBSR BSFA BSXA
    6, 6, 6, 6,   3, 3, 3, 3,   9, 9, 9, 9,   12, 12, 12, 12,  // $C0 STRZ -- STRR STRA
    6, 6, 6, 6,   9, 9, 9, 9,   9, 9, 9, 9,   12, 12, 12, 12,  // $D0 RRL WRTE BIRR BIRA
    6, 6, 6, 6,   6, 6, 6, 6,   9, 9, 9, 9,   12, 12, 12, 12,  // $E0 COMZ COMI COMR COMA
    6, 6, 6, 6,   9, 9, 9, 9,   9, 9, 9, 9,   9, 9, 9, 9,      // $F0 WRTD TMI BDRR BDRA
};

namespace cpu_tables {
constexpr std::array<int, 256> MakeDisplacementTable() {
  std::array<int, 256> t{};
  for (int b = 0; b < 256; ++b) t[b] = (b & 0x40) != 0 ? (b & 0x3F) - 64 : (b & 0x3F);
  return t;
}
}  // namespace cpu_tables

// Bits 6-0 of a displacement byte as a 7-bit two's-complement number.
inline constexpr std::array<int, 256> DisplacementTable = cpu_tables::MakeDisplacementTable();
