; Round trip of the Z80 module: every documented instruction that an
; assembler writes (all but the second encodings $ED $63 and $ED $6B of
; ld (nn),hl and ld hl,(nn)). Assembled by z80asm and pasmo, disassembled
; by pelto -a (with and without threading from "start") and reassembled.

	org	$4000
start:
	call	loads8
	call	loads16
	call	arith
	call	rotates
	call	bits
	call	extended
	call	index_ix
	call	index_iy
	call	jumps
	call	hl_jump
	call	ix_jump
	call	iy_jump
	call	returns
	jr	start

; 8-bit loads
loads8:
	ld	b,b
	ld	b,c
	ld	b,d
	ld	b,e
	ld	b,h
	ld	b,l
	ld	b,(hl)
	ld	b,a
	ld	c,b
	ld	c,c
	ld	c,d
	ld	c,e
	ld	c,h
	ld	c,l
	ld	c,(hl)
	ld	c,a
	ld	d,b
	ld	d,c
	ld	d,d
	ld	d,e
	ld	d,h
	ld	d,l
	ld	d,(hl)
	ld	d,a
	ld	e,b
	ld	e,c
	ld	e,d
	ld	e,e
	ld	e,h
	ld	e,l
	ld	e,(hl)
	ld	e,a
	ld	h,b
	ld	h,c
	ld	h,d
	ld	h,e
	ld	h,h
	ld	h,l
	ld	h,(hl)
	ld	h,a
	ld	l,b
	ld	l,c
	ld	l,d
	ld	l,e
	ld	l,h
	ld	l,l
	ld	l,(hl)
	ld	l,a
	ld	(hl),b
	ld	(hl),c
	ld	(hl),d
	ld	(hl),e
	ld	(hl),h
	ld	(hl),l
	ld	(hl),a
	ld	a,b
	ld	a,c
	ld	a,d
	ld	a,e
	ld	a,h
	ld	a,l
	ld	a,(hl)
	ld	a,a
	ld	b,$03
	ld	c,$14
	ld	d,$25
	ld	e,$36
	ld	h,$47
	ld	l,$58
	ld	(hl),$69
	ld	a,$7A
	ld	(bc),a
	ld	a,(bc)
	ld	(de),a
	ld	a,(de)
	ld	($5678),a
	ld	a,($5678)
	ld	i,a
	ld	r,a
	ld	a,i
	ld	a,r
	halt
	nop
	ret

; 16-bit loads, stack and exchanges
loads16:
	ld	bc,$1234
	ld	de,$2345
	ld	hl,$3456
	ld	sp,$4567
	ld	($2345),hl
	ld	hl,($2345)
	ld	($3456),bc
	ld	bc,($3456)
	ld	($3456),de
	ld	de,($3456)
	ld	($3456),sp
	ld	sp,($3456)
	ld	sp,hl
	push	bc
	pop	bc
	push	de
	pop	de
	push	hl
	pop	hl
	push	af
	pop	af
	ex	af,af'
	exx
	ex	de,hl
	ex	(sp),hl
	ret

; Arithmetic and logic
arith:
	add	a,b
	add	a,c
	add	a,d
	add	a,e
	add	a,h
	add	a,l
	add	a,(hl)
	add	a,a
	add	a,$94
	adc	a,b
	adc	a,c
	adc	a,d
	adc	a,e
	adc	a,h
	adc	a,l
	adc	a,(hl)
	adc	a,a
	adc	a,$9D
	sub	b
	sub	c
	sub	d
	sub	e
	sub	h
	sub	l
	sub	(hl)
	sub	a
	sub	$A6
	sbc	a,b
	sbc	a,c
	sbc	a,d
	sbc	a,e
	sbc	a,h
	sbc	a,l
	sbc	a,(hl)
	sbc	a,a
	sbc	a,$AF
	and	b
	and	c
	and	d
	and	e
	and	h
	and	l
	and	(hl)
	and	a
	and	$B8
	xor	b
	xor	c
	xor	d
	xor	e
	xor	h
	xor	l
	xor	(hl)
	xor	a
	xor	$C1
	or	b
	or	c
	or	d
	or	e
	or	h
	or	l
	or	(hl)
	or	a
	or	$CA
	cp	b
	cp	c
	cp	d
	cp	e
	cp	h
	cp	l
	cp	(hl)
	cp	a
	cp	$D3
	inc	b
	dec	b
	inc	c
	dec	c
	inc	d
	dec	d
	inc	e
	dec	e
	inc	h
	dec	h
	inc	l
	dec	l
	inc	(hl)
	dec	(hl)
	inc	a
	dec	a
	inc	bc
	dec	bc
	add	hl,bc
	adc	hl,bc
	sbc	hl,bc
	inc	de
	dec	de
	add	hl,de
	adc	hl,de
	sbc	hl,de
	inc	hl
	dec	hl
	add	hl,hl
	adc	hl,hl
	sbc	hl,hl
	inc	sp
	dec	sp
	add	hl,sp
	adc	hl,sp
	sbc	hl,sp
	daa
	cpl
	neg
	ccf
	scf
	di
	ei
	rlca
	rrca
	rla
	rra
	rrd
	rld
	im	0
	im	1
	im	2
	ret

; Rotates and shifts ($CB page)
rotates:
	rlc	b
	rlc	c
	rlc	d
	rlc	e
	rlc	h
	rlc	l
	rlc	(hl)
	rlc	a
	rrc	b
	rrc	c
	rrc	d
	rrc	e
	rrc	h
	rrc	l
	rrc	(hl)
	rrc	a
	rl	b
	rl	c
	rl	d
	rl	e
	rl	h
	rl	l
	rl	(hl)
	rl	a
	rr	b
	rr	c
	rr	d
	rr	e
	rr	h
	rr	l
	rr	(hl)
	rr	a
	sla	b
	sla	c
	sla	d
	sla	e
	sla	h
	sla	l
	sla	(hl)
	sla	a
	sra	b
	sra	c
	sra	d
	sra	e
	sra	h
	sra	l
	sra	(hl)
	sra	a
	srl	b
	srl	c
	srl	d
	srl	e
	srl	h
	srl	l
	srl	(hl)
	srl	a
	ret

; Bit tests, resets and sets ($CB page)
bits:
	bit	0,b
	bit	0,c
	bit	0,d
	bit	0,e
	bit	0,h
	bit	0,l
	bit	0,(hl)
	bit	0,a
	bit	1,b
	bit	1,c
	bit	1,d
	bit	1,e
	bit	1,h
	bit	1,l
	bit	1,(hl)
	bit	1,a
	bit	2,b
	bit	2,c
	bit	2,d
	bit	2,e
	bit	2,h
	bit	2,l
	bit	2,(hl)
	bit	2,a
	bit	3,b
	bit	3,c
	bit	3,d
	bit	3,e
	bit	3,h
	bit	3,l
	bit	3,(hl)
	bit	3,a
	bit	4,b
	bit	4,c
	bit	4,d
	bit	4,e
	bit	4,h
	bit	4,l
	bit	4,(hl)
	bit	4,a
	bit	5,b
	bit	5,c
	bit	5,d
	bit	5,e
	bit	5,h
	bit	5,l
	bit	5,(hl)
	bit	5,a
	bit	6,b
	bit	6,c
	bit	6,d
	bit	6,e
	bit	6,h
	bit	6,l
	bit	6,(hl)
	bit	6,a
	bit	7,b
	bit	7,c
	bit	7,d
	bit	7,e
	bit	7,h
	bit	7,l
	bit	7,(hl)
	bit	7,a
	res	0,b
	res	0,c
	res	0,d
	res	0,e
	res	0,h
	res	0,l
	res	0,(hl)
	res	0,a
	res	1,b
	res	1,c
	res	1,d
	res	1,e
	res	1,h
	res	1,l
	res	1,(hl)
	res	1,a
	res	2,b
	res	2,c
	res	2,d
	res	2,e
	res	2,h
	res	2,l
	res	2,(hl)
	res	2,a
	res	3,b
	res	3,c
	res	3,d
	res	3,e
	res	3,h
	res	3,l
	res	3,(hl)
	res	3,a
	res	4,b
	res	4,c
	res	4,d
	res	4,e
	res	4,h
	res	4,l
	res	4,(hl)
	res	4,a
	res	5,b
	res	5,c
	res	5,d
	res	5,e
	res	5,h
	res	5,l
	res	5,(hl)
	res	5,a
	res	6,b
	res	6,c
	res	6,d
	res	6,e
	res	6,h
	res	6,l
	res	6,(hl)
	res	6,a
	res	7,b
	res	7,c
	res	7,d
	res	7,e
	res	7,h
	res	7,l
	res	7,(hl)
	res	7,a
	set	0,b
	set	0,c
	set	0,d
	set	0,e
	set	0,h
	set	0,l
	set	0,(hl)
	set	0,a
	set	1,b
	set	1,c
	set	1,d
	set	1,e
	set	1,h
	set	1,l
	set	1,(hl)
	set	1,a
	set	2,b
	set	2,c
	set	2,d
	set	2,e
	set	2,h
	set	2,l
	set	2,(hl)
	set	2,a
	set	3,b
	set	3,c
	set	3,d
	set	3,e
	set	3,h
	set	3,l
	set	3,(hl)
	set	3,a
	set	4,b
	set	4,c
	set	4,d
	set	4,e
	set	4,h
	set	4,l
	set	4,(hl)
	set	4,a
	set	5,b
	set	5,c
	set	5,d
	set	5,e
	set	5,h
	set	5,l
	set	5,(hl)
	set	5,a
	set	6,b
	set	6,c
	set	6,d
	set	6,e
	set	6,h
	set	6,l
	set	6,(hl)
	set	6,a
	set	7,b
	set	7,c
	set	7,d
	set	7,e
	set	7,h
	set	7,l
	set	7,(hl)
	set	7,a
	ret

; Input, output and block instructions ($ED page)
extended:
	in	a,($FE)
	out	($FE),a
	in	b,(c)
	out	(c),b
	in	c,(c)
	out	(c),c
	in	d,(c)
	out	(c),d
	in	e,(c)
	out	(c),e
	in	h,(c)
	out	(c),h
	in	l,(c)
	out	(c),l
	in	a,(c)
	out	(c),a
	ldi
	cpi
	ini
	outi
	ldd
	cpd
	ind
	outd
	ldir
	cpir
	inir
	otir
	lddr
	cpdr
	indr
	otdr
	ret

; IX instructions ($DD page and $DD $CB page)
index_ix:
	ld	ix,$789A
	ld	($6789),ix
	ld	ix,($6789)
	add	ix,bc
	add	ix,de
	add	ix,ix
	add	ix,sp
	inc	ix
	dec	ix
	inc	(ix+5)
	dec	(ix-5)
	ld	(ix+0),$5A
	ld	b,(ix+127)
	ld	(ix-128),b
	ld	c,(ix+64)
	ld	(ix-1),c
	ld	d,(ix+5)
	ld	(ix-5),d
	ld	e,(ix+0)
	ld	(ix+127),e
	ld	h,(ix-128)
	ld	(ix+64),h
	ld	l,(ix-1)
	ld	(ix+5),l
	ld	a,(ix-5)
	ld	(ix+0),a
	add	a,(ix+127)
	adc	a,(ix-128)
	sub	(ix+64)
	sbc	a,(ix-1)
	and	(ix+5)
	xor	(ix-5)
	or	(ix+0)
	cp	(ix+127)
	rlc	(ix-128)
	rrc	(ix+64)
	rl	(ix-1)
	rr	(ix+5)
	sla	(ix-5)
	sra	(ix+0)
	srl	(ix+127)
	bit	0,(ix-128)
	bit	1,(ix+64)
	bit	2,(ix-1)
	bit	3,(ix+5)
	bit	4,(ix-5)
	bit	5,(ix+0)
	bit	6,(ix+127)
	bit	7,(ix-128)
	res	0,(ix+64)
	res	1,(ix-1)
	res	2,(ix+5)
	res	3,(ix-5)
	res	4,(ix+0)
	res	5,(ix+127)
	res	6,(ix-128)
	res	7,(ix+64)
	set	0,(ix-1)
	set	1,(ix+5)
	set	2,(ix-5)
	set	3,(ix+0)
	set	4,(ix+127)
	set	5,(ix-128)
	set	6,(ix+64)
	set	7,(ix-1)
	push	ix
	pop	ix
	ex	(sp),ix
	ld	sp,ix
	ret

; IY instructions ($FD page and $FD $CB page)
index_iy:
	ld	iy,$789A
	ld	($6789),iy
	ld	iy,($6789)
	add	iy,bc
	add	iy,de
	add	iy,iy
	add	iy,sp
	inc	iy
	dec	iy
	inc	(iy-2)
	dec	(iy+17)
	ld	(iy+0),$5A
	ld	b,(iy-128)
	ld	(iy+127),b
	ld	c,(iy+3)
	ld	(iy-2),c
	ld	d,(iy+17)
	ld	(iy+0),d
	ld	e,(iy-128)
	ld	(iy+127),e
	ld	h,(iy+3)
	ld	(iy-2),h
	ld	l,(iy+17)
	ld	(iy+0),l
	ld	a,(iy-128)
	ld	(iy+127),a
	add	a,(iy+3)
	adc	a,(iy-2)
	sub	(iy+17)
	sbc	a,(iy+0)
	and	(iy-128)
	xor	(iy+127)
	or	(iy+3)
	cp	(iy-2)
	rlc	(iy+17)
	rrc	(iy+0)
	rl	(iy-128)
	rr	(iy+127)
	sla	(iy+3)
	sra	(iy-2)
	srl	(iy+17)
	bit	0,(iy+0)
	bit	1,(iy-128)
	bit	2,(iy+127)
	bit	3,(iy+3)
	bit	4,(iy-2)
	bit	5,(iy+17)
	bit	6,(iy+0)
	bit	7,(iy-128)
	res	0,(iy+127)
	res	1,(iy+3)
	res	2,(iy-2)
	res	3,(iy+17)
	res	4,(iy+0)
	res	5,(iy-128)
	res	6,(iy+127)
	res	7,(iy+3)
	set	0,(iy-2)
	set	1,(iy+17)
	set	2,(iy+0)
	set	3,(iy-128)
	set	4,(iy+127)
	set	5,(iy+3)
	set	6,(iy-2)
	set	7,(iy+17)
	push	iy
	pop	iy
	ex	(sp),iy
	ld	sp,iy
	ret

; Jumps, calls, restarts and returns
jumps:
near:
	jp	nz,near
	jp	z,near
	jp	nc,near
	jp	c,near
	jp	po,near
	jp	pe,near
	jp	p,near
	jp	m,near
	call	nz,far
	call	z,far
	call	nc,far
	call	c,far
	call	po,far
	call	pe,far
	call	p,far
	call	m,far
	jr	nz,near
	jr	z,near
	jr	nc,near
	jr	c,near
	djnz	near
	ret	nz
	ret	z
	ret	nc
	ret	c
	ret	po
	ret	pe
	ret	p
	ret	m
	rst	$00
	rst	$08
	rst	$10
	rst	$18
	rst	$20
	rst	$28
	rst	$30
	rst	$38
	call	far
	jp	far
far:
	ret
hl_jump:
	jp	(hl)
ix_jump:
	jp	(ix)
iy_jump:
	jp	(iy)
returns:
	call	return_i
	retn
return_i:
	reti

; Data: never reached by threading
table:
	dw	start, far
	db	$DD, $00, $ED, $70
