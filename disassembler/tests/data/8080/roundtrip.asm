; Round trip of the 8080 and 8085 modules: every documented instruction,
; in Intel mnemonics. The test harness writes it (and pelto's output) in
; Zilog mnemonics for z80asm and pasmo, rim and sim as their bytes.

	org	$8000
start:
	call	moves
	call	immediates
	call	arith
	call	pairs
	call	jumps
	call	via_hl
	call	returns
	jmp	start

; Register moves and halt
moves:
	mov	b,b
	mov	b,c
	mov	b,d
	mov	b,e
	mov	b,h
	mov	b,l
	mov	b,m
	mov	b,a
	mov	c,b
	mov	c,c
	mov	c,d
	mov	c,e
	mov	c,h
	mov	c,l
	mov	c,m
	mov	c,a
	mov	d,b
	mov	d,c
	mov	d,d
	mov	d,e
	mov	d,h
	mov	d,l
	mov	d,m
	mov	d,a
	mov	e,b
	mov	e,c
	mov	e,d
	mov	e,e
	mov	e,h
	mov	e,l
	mov	e,m
	mov	e,a
	mov	h,b
	mov	h,c
	mov	h,d
	mov	h,e
	mov	h,h
	mov	h,l
	mov	h,m
	mov	h,a
	mov	l,b
	mov	l,c
	mov	l,d
	mov	l,e
	mov	l,h
	mov	l,l
	mov	l,m
	mov	l,a
	mov	m,b
	mov	m,c
	mov	m,d
	mov	m,e
	mov	m,h
	mov	m,l
	hlt
	mov	m,a
	mov	a,b
	mov	a,c
	mov	a,d
	mov	a,e
	mov	a,h
	mov	a,l
	mov	a,m
	mov	a,a
	ret

; Immediates, direct addresses, ports
immediates:
	mvi	b,$05
	mvi	c,$18
	mvi	d,$2B
	mvi	e,$3E
	mvi	h,$51
	mvi	l,$64
	mvi	m,$77
	mvi	a,$8A
	lxi	b,$2345
	lxi	d,$3355
	lxi	h,$4365
	lxi	sp,$5375
	sta	$9ABC
	lda	$9ABC
	shld	$9ABC
	lhld	$9ABC
	stax	b
	stax	d
	ldax	b
	ldax	d
	in	$20
	out	$21
	ret

; Arithmetic, logic, rotates and flags
arith:
	add	b
	add	c
	add	d
	add	e
	add	h
	add	l
	add	m
	add	a
	adc	b
	adc	c
	adc	d
	adc	e
	adc	h
	adc	l
	adc	m
	adc	a
	sub	b
	sub	c
	sub	d
	sub	e
	sub	h
	sub	l
	sub	m
	sub	a
	sbb	b
	sbb	c
	sbb	d
	sbb	e
	sbb	h
	sbb	l
	sbb	m
	sbb	a
	ana	b
	ana	c
	ana	d
	ana	e
	ana	h
	ana	l
	ana	m
	ana	a
	xra	b
	xra	c
	xra	d
	xra	e
	xra	h
	xra	l
	xra	m
	xra	a
	ora	b
	ora	c
	ora	d
	ora	e
	ora	h
	ora	l
	ora	m
	ora	a
	cmp	b
	cmp	c
	cmp	d
	cmp	e
	cmp	h
	cmp	l
	cmp	m
	cmp	a
	adi	$07
	aci	$38
	sui	$69
	sbi	$9A
	ani	$CB
	xri	$FC
	ori	$12D
	cpi	$15E
	inr	b
	dcr	b
	inr	c
	dcr	c
	inr	d
	dcr	d
	inr	e
	dcr	e
	inr	h
	dcr	h
	inr	l
	dcr	l
	inr	m
	dcr	m
	inr	a
	dcr	a
	rlc
	rrc
	ral
	rar
	daa
	cma
	stc
	cmc
	di
	ei
	nop
	rim
	sim
	ret

; Register pairs and the stack
pairs:
	inx	b
	dcx	b
	dad	b
	inx	d
	dcx	d
	dad	d
	inx	h
	dcx	h
	dad	h
	inx	sp
	dcx	sp
	dad	sp
	push	b
	pop	b
	push	d
	pop	d
	push	h
	pop	h
	push	psw
	pop	psw
	xthl
	xchg
	sphl
	ret

; Jumps, calls, restarts and returns
jumps:
near:
	jnz	near
	jz	near
	jnc	near
	jc	near
	jpo	near
	jpe	near
	jp	near
	jm	near
	cnz	far
	cz	far
	cnc	far
	cc	far
	cpo	far
	cpe	far
	cp	far
	cm	far
	rnz
	rz
	rnc
	rc
	rpo
	rpe
	rp
	rm
	rst	0
	rst	1
	rst	2
	rst	3
	rst	4
	rst	5
	rst	6
	rst	7
	jmp	far
far:
	ret
via_hl:
	pchl
returns:
	ret

; Data: never reached by threading
table:
	dw	start, far
	db	$08, $10, $CB, $D9
