;Pelto compatible
;
z     equ  0
eq    equ  z
p     equ  1
gt    equ  p
n     equ  2
lt    equ  n
un    equ  3
;
SPRITE0Y      equ 18F0h
SPRITE0X      equ 18F1h
SPRITE1Y      equ 18F2h
SPRITE1X      equ 18F3h
SPRITE2Y      equ 18F4h
SPRITE2X      equ 18F5h
SPRITE3Y      equ 18F6h
SPRITE3X      equ 18F7h
CRTVOFFSET    equ 18FCh ;CRT vertical scroll register
PITCH         equ 18FDh ;also other uses
VOLUME        equ 18FEh ;also other uses
CHARLINE      equ 18FFh ;DMA register
P1LEFTKEYS    equ 1900h
P1MIDDLEKEYS  equ 1901h
P1RIGHTKEYS   equ 1902h
P1PALLADIUM   equ 1903h
P2LEFTKEYS    equ 1904h
P2MIDDLEKEYS  equ 1905h
P2RIGHTKEYS   equ 1906h
P2PALLADIUM   equ 1907h
CONSOLE       equ 1908h
RESOLUTION    equ 19F8h ;also other uses
BGCOLOR       equ 19F9h ;also other uses
SPRITES23CTRL equ 19FAh
SPRITES01CTRL equ 19FBh
BGCOLLIDE     equ 19FCh
SPRITECOLLIDE equ 19FDh
P2PADDLE      equ 19FEh
P1PADDLE      equ 19FFh
PADDLEX       equ 1AF7h
PADDLEY       equ 1AF8h
;
        org     00000h
;
        LODI,r1 $12
        DB       $10
        LODA,r1 $1234
        BSTA,r3 $0010
        RETC,UN
        ZBSR    $1FF0
        BCTR,r3 $0000
;
        end
