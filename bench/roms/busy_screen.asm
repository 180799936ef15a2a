;
; BUSY SCREEN - every frame rewrites all 26 text rows with new codes (every
; glyph in every colour pair passes by) and moves the four sprites one step
; down and to the right, then waits for the next vertical blank.
;
FIRST           EQU  $18D0                  ; free RAM: first code of the frame
;
                ORG     $0000
;
                PPSL    $02                 ; logical compares
                LODI,R0 $E0                 ; vertical offset: band from line 31
                STRA,R0 $18FC
                LODI,R0 $40                 ; 26-row mode, glyph set 0
                STRA,R0 $19F8
                LODI,R0 $87                 ; 8-line rows, black background
                STRA,R0 $19F9
                LODI,R0 $D3                 ; sprites 2 and 3: colours, one double height
                STRA,R0 $19FA
                LODI,R0 $6A                 ; sprites 0 and 1: colours, one double height
                STRA,R0 $19FB
;
; The four sprite patterns ($1980-$199F) and start positions ($18F0-$18F7).
                LODI,R1 $FF
PATTERN:
                LODA,R0 SHAPES,R1+          ; R1 + 1, then load SHAPES + R1
                STRA,R0 $1980,R1
                COMI,R1 $1F
                BCFR,EQ PATTERN
                LODI,R1 $FF
PLACE:
                LODA,R0 PLACES,R1+
                STRA,R0 $18F0,R1
                COMI,R1 $07
                BCFR,EQ PLACE
;
FRAME:
                LODA,R0 FIRST
                ADDI,R0 $01
                STRA,R0 FIRST
;
; Rows 0-12 at $1800-$18CF, then rows 13-25 at $1A00-$1ACF.
                LODI,R1 $00
UPPER:
                STRA,R0 $17FF,R1+           ; R1 + 1, then store at $17FF + R1
                ADDI,R0 $03
                COMI,R1 $D0
                BCFR,EQ UPPER
                LODI,R1 $00
LOWER:
                STRA,R0 $19FF,R1+
                ADDI,R0 $05
                COMI,R1 $D0
                BCFR,EQ LOWER
;
; Every sprite one step down and right: the eight bytes at $18F0-$18F7.
                LODI,R1 $08
MOVE:
                LODA,R0 $18EF,R1
                ADDI,R0 $01
                STRA,R0 $18EF,R1
                BDRR,R1 MOVE
;
WAITON:
                TPSU    $80                 ; wait for vertical blank
                BCFR,EQ WAITON
WAITOFF:
                TPSU    $80                 ; and for its end
                BCTR,EQ WAITOFF
                BCTA,UN FRAME
;
SHAPES:
                DB      $3C
                DB      $7E
                DB      $FF
                DB      $DB
                DB      $FF
                DB      $C3
                DB      $7E
                DB      $3C
                DB      $18
                DB      $3C
                DB      $7E
                DB      $FF
                DB      $18
                DB      $18
                DB      $24
                DB      $42
                DB      $81
                DB      $42
                DB      $24
                DB      $18
                DB      $18
                DB      $24
                DB      $42
                DB      $81
                DB      $FF
                DB      $81
                DB      $81
                DB      $81
                DB      $81
                DB      $81
                DB      $81
                DB      $FF
PLACES:
                DB      $3C                 ; sprite 0: Y, X
                DB      $32
                DB      $64
                DB      $50
                DB      $8C
                DB      $6E
                DB      $B4
                DB      $8C
;
                END
