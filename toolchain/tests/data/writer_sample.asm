;
;Disassembled by Rendlow
;
;   FILE: sample.asm
;   FILE SIZE: 118 BYTES
;   CHECKSUM: $2A8F
;   CPU: SIGNETICS 2650
;   DATE: 15 Jan 2024
;
;
Z               EQU  0
EQ              EQU  Z
P               EQU  1
GT              EQU  P
N               EQU  2
LT              EQU  N
UN              EQU  3
;
;
                ORG     $0000
;
L0000:
                LODI,R1 $12
                LODA,R0 $1234,R1+
                LODA,R0 $1234,R2-
                LODA,R0 $1234,R3
                LODA,R1 *$1234
                STRA,R3 $18D0
                COMA,R0 $18D0
                EORA,R3 $19F9
                LODZ    R1
                ANDZ    R3
                HALT
                NOP
                STRZ    R2
                COMI,R3 $0A
                ADDI,R0 $01
                LODR,R0 $0020
                LODR,R0 *$0022
                SUBR,R1 $002B
L0026:
                BCTR,UN L0036
                BCTR,UN L0026
                BCTR,UN *$003A
L002C:
                BRNR,R1 L002C
L002E:
                BDRR,R1 L002E
L0030:
                BSFR,GT L0030
                BSTR,LT L0044
                BCTA,UN *$1234
                BCTA,EQ L5234
                BCFA,LT L0000
                BIRA,R2 L0100
                BSNA,R0 L0800
                ZBSR    $1FF0
                ZBRR    *$003F
                BXA,R3  L1234
                BSXA,R3 L1234
                SPSU    R0
                SPSL    R0
                REDC,R1
                RRR,R2
                REDD,R3
                LPSU
                LPSL
                WRTC,R1
                RRL,R2
                WRTD,R3
                RETC,LT
                RETC,UN
L0059:
                HALT
                RETE,UN
L005B:
                REDE,R1 $10
                CPSU    $40
                CPSL    $02
                PPSU    $40
                PPSL    $08
                DAR    R1
                TPSU    $80
                TPSL    $01
                WRTE,R1 $20
                TMI,R1  $30
                DB      $10
                DB      $11
                DB      $90
                DB      $91
                DB      $B6
                DB      $B7
                DB      $C5
                DB      $0C
;
                END
;
