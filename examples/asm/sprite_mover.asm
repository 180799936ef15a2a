;
; SPRITE MOVER - a ball (sprite 0) bounces around the screen, one step per
; frame, paced by the vertical blank (the Sense bit of PSU).
; Load it into morva (F10) as an .asm file.
;
DX              EQU  $18D0                  ; free RAM: X step
DY              EQU  $18D1                  ; free RAM: Y step
SPRITE0Y        EQU  $18F0
SPRITE0X        EQU  $18F1
;
                ORG     $0000
;
                PPSL    $02                 ; logical compares
                LODI,R0 $87                 ; 8-line rows, black background
                STRA,R0 $19F9
                LODI,R0 $88                 ; sprite 0: 8 lines high, yellow
                STRA,R0 $19FB
;
; Copy the ball's eight pattern rows to $1980-$1987.
                LODI,R1 $FF
PATTERN:
                LODA,R0 BALL,R1+            ; R1 + 1, then load BALL + R1
                STRA,R0 $1980,R1
                COMI,R1 $07
                BCFR,EQ PATTERN
;
                LODI,R0 $50
                STRA,R0 SPRITE0X
                LODI,R0 $60
                STRA,R0 SPRITE0Y
                LODI,R0 $01
                STRA,R0 DX
                STRA,R0 DY
;
FRAME:
WAITOFF:
                TPSU    $80                 ; wait for the end of vertical blank
                BCTR,EQ WAITOFF
WAITON:
                TPSU    $80                 ; and for the next one
                BCFR,EQ WAITON
;
                LODA,R0 SPRITE0X
                ADDA,R0 DX
                STRA,R0 SPRITE0X
                COMI,R0 $A0
                BCTR,LT NOTRIGHT
                LODI,R1 $FF                 ; right edge: step left
                STRA,R1 DX
NOTRIGHT:
                COMI,R0 $30
                BCTR,GT NOTLEFT
                LODI,R1 $01                 ; left edge: step right
                STRA,R1 DX
NOTLEFT:
                LODA,R0 SPRITE0Y
                ADDA,R0 DY
                STRA,R0 SPRITE0Y
                COMI,R0 $D0
                BCTR,LT NOTBOTTOM
                LODI,R1 $FF
                STRA,R1 DY
NOTBOTTOM:
                COMI,R0 $40
                BCTR,GT NOTTOP
                LODI,R1 $01
                STRA,R1 DY
NOTTOP:
                BCTA,UN FRAME
;
BALL:
                DB      $3C
                DB      $7E
                DB      $FF
                DB      $FF
                DB      $FF
                DB      $FF
                DB      $7E
                DB      $3C
;
                END
