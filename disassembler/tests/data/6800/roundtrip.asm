; 6800-family test image for the round trips through crasm (and dasm): a
; small program with an index jump, every documented opcode in each of its
; addressing modes, every undefined opcode as a data byte, tables at $FF00
; and the vectors at $FFF8. The harness puts the "cpu" line in front and
; keeps the lines between "; [6800]" (or "; [6801]") and "; [end]" only for
; that table. rom.sym names the tables.
screen  =       $2000
status  =       $2001
count   =       $40
        * =     $FA00
        code
reset   lds     #$007F
        clr     count
        ldx     #message
loop    ldaa    status
        bpl     loop
        ldaa    0,x
        beq     done
        staa    screen
        inc     count
        inx
        bra     loop
done    ldx     #handlers
        ldx     2,x
        jsr     0,x
        jsr     first
        bsr     second
        ldx     jumps
        jmp     0,x
first   ldab    #1
        rts
second  ldab    #2
        rts
irq     psha
        pula
        rti
swivec  rti
nmi     rti

; Every documented opcode.
opcodes aba
        adca    #$89
        adca    $99
        adca    $A9,x
        adca    $B9B9
        adcb    #$C9
        adcb    $D9
        adcb    $E9,x
        adcb    $F9F9
        adda    #$8B
        adda    $9B
        adda    $AB,x
        adda    $BBBB
        addb    #$CB
        addb    $DB
        addb    $EB,x
        addb    $FBFB
        anda    #$84
        anda    $94
        anda    $A4,x
        anda    $B4B4
        andb    #$C4
        andb    $D4
        andb    $E4,x
        andb    $F4F4
        asl     $68,x
        asl     $7878
        asla
        aslb
        asr     $67,x
        asr     $7777
        asra
        asrb
        bcc     opcodes
        bcs     opcodes
        beq     opcodes
        bge     opcodes
        bgt     opcodes
        bhi     opcodes
        ble     opcodes
        bls     forward
        blt     forward
        bmi     forward
        bne     forward
        bpl     forward
        bra     forward
        bsr     forward
        bvc     forward
        bvs     forward
forward bita    #$85
        bita    $95
        bita    $A5,x
        bita    $B5B5
        bitb    #$C5
        bitb    $D5
        bitb    $E5,x
        bitb    $F5F5
        cba
        clc
        cli
        clr     $6F,x
        clr     $7F7F
        clra
        clrb
        clv
        cmpa    #$81
        cmpa    $91
        cmpa    $A1,x
        cmpa    $B1B1
        cmpb    #$C1
        cmpb    $D1
        cmpb    $E1,x
        cmpb    $F1F1
        com     $63,x
        com     $7373
        coma
        comb
        cpx     #$8C8C
        cpx     $9C
        cpx     $AC,x
        cpx     $BCBC
        daa
        dec     $6A,x
        dec     $7A7A
        deca
        decb
        des
        dex
        eora    #$88
        eora    $98
        eora    $A8,x
        eora    $B8B8
        eorb    #$C8
        eorb    $D8
        eorb    $E8,x
        eorb    $F8F8
        inc     $6C,x
        inc     $7C7C
        inca
        incb
        ins
        inx
        jmp     $6E,x
        jmp     $7E7E
        jsr     $AD,x
        jsr     $BDBD
        ldaa    #$86
        ldaa    $96
        ldaa    $A6,x
        ldaa    $B6B6
        ldab    #$C6
        ldab    $D6
        ldab    $E6,x
        ldab    $F6F6
        lds     #$8E8E
        lds     $9E
        lds     $AE,x
        lds     $BEBE
        ldx     #$CECE
        ldx     $DE
        ldx     $EE,x
        ldx     $FEFE
        lsr     $64,x
        lsr     $7474
        lsra
        lsrb
        neg     $60,x
        neg     $7070
        nega
        negb
        nop
        oraa    #$8A
        oraa    $9A
        oraa    $AA,x
        oraa    $BABA
        orab    #$CA
        orab    $DA
        orab    $EA,x
        orab    $FAFA
        psha
        pshb
        pula
        pulb
        rol     $69,x
        rol     $7979
        rola
        rolb
        ror     $66,x
        ror     $7676
        rora
        rorb
        rti
        rts
        sba
        sbca    #$82
        sbca    $92
        sbca    $A2,x
        sbca    $B2B2
        sbcb    #$C2
        sbcb    $D2
        sbcb    $E2,x
        sbcb    $F2F2
        sec
        sei
        sev
        staa    $97
        staa    $A7,x
        staa    $B7B7
        stab    $D7
        stab    $E7,x
        stab    $F7F7
        sts     $9F
        sts     $AF,x
        sts     $BFBF
        stx     $DF
        stx     $EF,x
        stx     $FFFF
        suba    #$80
        suba    $90
        suba    $A0,x
        suba    $B0B0
        subb    #$C0
        subb    $D0
        subb    $E0,x
        subb    $F0F0
        swi
        tab
        tap
        tba
        tpa
        tst     $6D,x
        tst     $7D7D
        tsta
        tstb
        tsx
        txs
        wai

; [6801] What the 6801 adds.
extras  abx
        addd    #$C3C3
        addd    $D3
        addd    $E3,x
        addd    $F3F3
        asld
        brn     extras
        jsr     $9D
        ldd     #$CCCC
        ldd     $DC
        ldd     $EC,x
        ldd     $FCFC
        lsrd
        mul
        pshx
        pulx
        std     $DD
        std     $ED,x
        std     $FDFD
        subd    #$8383
        subd    $93
        subd    $A3,x
        subd    $B3B3
; Every undefined opcode of the 6801.
        db      $00, $02, $03, $12, $13, $14, $15, $18, $1A, $1C, $1D, $1E, $1F
        db      $41, $42, $45, $4B, $4E, $51, $52, $55, $5B, $5E
        db      $61, $62, $65, $6B, $71, $72, $75, $7B
        db      $87, $8F, $C7, $CD, $CF
; [end]
; [6800] Every undefined opcode of the 6800.
        db      $00, $02, $03, $04, $05, $12, $13, $14, $15, $18, $1A, $1C, $1D, $1E, $1F
        db      $21, $38, $3A, $3C, $3D
        db      $41, $42, $45, $4B, $4E, $51, $52, $55, $5B, $5E
        db      $61, $62, $65, $6B, $71, $72, $75, $7B
        db      $83, $87, $8F, $93, $9D, $A3, $B3
        db      $C3, $C7, $CC, $CD, $CF, $D3, $DC, $DD, $E3, $EC, $ED, $F3, $FC, $FD
; [end]

        ds      $FF00-*, $01
message asc     "HELLO, 6800\0"
handlers dw     first, second
jumps   dw      first, second
        ds      $FFF8-*, $01
        dw      irq, swivec, nmi, reset
        code
