;
; SCREEN FILL - writes every character code into the 26 text rows, so the
; screen shows all 64 glyphs of set 0 in each of the four colour pairs,
; then waits. Load it into morva (F10) as an .asm file.
;
                ORG     $0000
;
                PPSL    $02                 ; logical compares
                LODI,R0 $E0                 ; vertical offset: band from line 31
                STRA,R0 $18FC
                LODI,R0 $40                 ; 26-row mode, glyph set 0
                STRA,R0 $19F8
                LODI,R0 $86                 ; 8-line rows, blue background
                STRA,R0 $19F9
;
; Rows 0-12 at $1800-$18CF: code k goes to $1800 + k.
                LODI,R0 $00
                LODI,R1 $00
UPPER:
                STRA,R0 $17FF,R1+           ; R1 + 1, then store at $17FF + R1
                ADDI,R0 $01
                COMI,R1 $D0
                BCFR,EQ UPPER
;
; Rows 13-25 at $1A00-$1ACF carry on with the next codes.
                LODI,R1 $00
LOWER:
                STRA,R0 $19FF,R1+
                ADDI,R0 $01
                COMI,R1 $D0
                BCFR,EQ LOWER
;
DONE:
                BCTR,UN DONE
;
                END
