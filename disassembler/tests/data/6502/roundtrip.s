; 6502 test image for the round trips through ca65: a small program with a
; jump through a pointer, every documented opcode in each of its addressing
; modes, every undefined opcode as a data byte, tables at $FF00 and the
; vectors at $FFFA. rom.sym beside it names the tables and the vectors.
        .setcpu "6502"
screen  = $2000
status  = $2002
count   = $10
pointer = $FE

        .org    $FC00
reset:  sei
        cld
        ldx     #$FF
        txs
        jsr     clear
loop:   lda     status
        bpl     loop
        ldx     count
        lda     message,x
        beq     done
        sta     screen,x
        inc     count
        bne     loop
done:   lda     handlers
        sta     pointer
        lda     handlers+1
        sta     pointer+1
        jsr     call
        jmp     (jumps)
call:   jmp     (pointer)
clear:  lda     #0
        sta     count
        ldy     #$3F
@wipe:  sta     (pointer),y
        dey
        bpl     @wipe
        rts
first:  ldx     #1
        rts
second: ldx     #2
        rts
irq:    pha
        txa
        pha
        pla
        tax
        pla
nmi:    rti

; Every documented opcode.
opcodes:
        adc     #$12
        adc     $34
        adc     $34,x
        adc     $1234
        adc     $1234,x
        adc     $1234,y
        adc     ($56,x)
        adc     ($56),y
        and     #$80
        and     $00
        and     $FF,x
        and     $ABCD
        and     $ABCD,x
        and     $ABCD,y
        and     ($00,x)
        and     ($FF),y
        asl     a
        asl     $12
        asl     $12,x
        asl     $0300
        asl     $0300,x
        bcc     opcodes
        bcs     opcodes
        beq     forward
        bmi     forward
        bne     forward
        bpl     forward
        bvc     forward
        bvs     forward
forward:
        bit     $24
        bit     $2C2C
        brk
        clc
        cld
        cli
        clv
        cmp     #$C9
        cmp     $C5
        cmp     $D5,x
        cmp     $CDCD
        cmp     $DDDD,x
        cmp     $D9D9,y
        cmp     ($C1,x)
        cmp     ($D1),y
        cpx     #$E0
        cpx     $E4
        cpx     $ECEC
        cpy     #$C0
        cpy     $C4
        cpy     $CCCC
        dec     $C6
        dec     $D6,x
        dec     $CECE
        dec     $DEDE,x
        dex
        dey
        eor     #$49
        eor     $45
        eor     $55,x
        eor     $4D4D
        eor     $5D5D,x
        eor     $5959,y
        eor     ($41,x)
        eor     ($51),y
        inc     $E6
        inc     $F6,x
        inc     $EEEE
        inc     $FEFE,x
        inx
        iny
        jmp     $4C4C
        jmp     ($12FF)
        jsr     $2020
        lda     #$A9
        lda     $A5
        lda     $B5,x
        lda     $ADAD
        lda     $BDBD,x
        lda     $B9B9,y
        lda     ($A1,x)
        lda     ($B1),y
        ldx     #$A2
        ldx     $A6
        ldx     $B6,y
        ldx     $AEAE
        ldx     $BEBE,y
        ldy     #$A0
        ldy     $A4
        ldy     $B4,x
        ldy     $ACAC
        ldy     $BCBC,x
        lsr     a
        lsr     $46
        lsr     $56,x
        lsr     $4E4E
        lsr     $5E5E,x
        nop
        ora     #$09
        ora     $05
        ora     $15,x
        ora     $0D0D
        ora     $1D1D,x
        ora     $1919,y
        ora     ($01,x)
        ora     ($11),y
        pha
        php
        pla
        plp
        rol     a
        rol     $26
        rol     $36,x
        rol     $2E2E
        rol     $3E3E,x
        ror     a
        ror     $66
        ror     $76,x
        ror     $6E6E
        ror     $7E7E,x
        rti
        rts
        sbc     #$E9
        sbc     $E5
        sbc     $F5,x
        sbc     $EDED
        sbc     $FDFD,x
        sbc     $F9F9,y
        sbc     ($E1,x)
        sbc     ($F1),y
        sec
        sed
        sei
        sta     $85
        sta     $95,x
        sta     $8D8D
        sta     $9D9D,x
        sta     $9999,y
        sta     ($81,x)
        sta     ($91),y
        stx     $86
        stx     $96,y
        stx     $8E8E
        sty     $84
        sty     $94,x
        sty     $8C8C
        tax
        tay
        tsx
        txa
        txs
        tya

; Every undefined opcode.
        .byte   $02, $03, $04, $07, $0B, $0C, $0F
        .byte   $12, $13, $14, $17, $1A, $1B, $1C, $1F
        .byte   $22, $23, $27, $2B, $2F
        .byte   $32, $33, $34, $37, $3A, $3B, $3C, $3F
        .byte   $42, $43, $44, $47, $4B, $4F
        .byte   $52, $53, $54, $57, $5A, $5B, $5C, $5F
        .byte   $62, $63, $64, $67, $6B, $6F
        .byte   $72, $73, $74, $77, $7A, $7B, $7C, $7F
        .byte   $80, $82, $83, $87, $89, $8B, $8F
        .byte   $92, $93, $97, $9B, $9C, $9E, $9F
        .byte   $A3, $A7, $AB, $AF
        .byte   $B2, $B3, $B7, $BB, $BF
        .byte   $C2, $C3, $C7, $CB, $CF
        .byte   $D2, $D3, $D4, $D7, $DA, $DB, $DC, $DF
        .byte   $E2, $E3, $E7, $EB, $EF
        .byte   $F2, $F3, $F4, $F7, $FA, $FB, $FC, $FF

        .res    $FF00 - *, $EA
message:
        .byte   "HELLO, 6502", 0
handlers:
        .word   first, second
jumps:  .word   first, second
        .res    $FFFA - *, $FF
        .word   nmi, reset, irq
