;
; TIGHT LOOP - counts R0 up for ever: two instructions and no screen work,
; so a run of it measures the emulator's fixed cost per frame and per step.
;
                ORG     $0000
;
LOOP:
                ADDI,R0 $01
                BCTR,UN LOOP
;
                END
