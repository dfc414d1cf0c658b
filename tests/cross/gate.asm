; The gate written for the 8086, as the program on the pen computer carries it: the locator
; (FINDAPI), the gate's state, the common dispatch and the four special entries (CALLAPIL),
; numbered entries for a spread of argument shapes, and a small driver through which a test
; makes one far call and sees the registers before and after it.
;
; The image is loaded at offset 0 of a paragraph and entered far. Everything the gate keeps is
; addressed through CS, so the gate neither needs nor changes the caller's DS; only the
; not-present path, which never returns, loads its own.
;
; At offset 0 the image begins with its exports: for each thing the test reaches, its name
; (NUL-terminated) and its offset; an empty name ends the list.

        cpu     8086
        bits    16
        org     0

%macro  export 1
        db      %str(%1), 0
        dw      %1
%endmacro

exports:
        export  PADINITIALIZE
        export  PADTERMINATE
        export  KBDUIENABLE
        export  KBDUIDISABLE
        export  WINGETACTIVEWINDOW
        export  WINGETDISPLAYWINDOW
        export  FRMGETWINDOWHANDLE
        export  FRMINITFORM
        export  FRMDRAWFORM
        export  FRMSETCONTROLVALUE
        export  FRMGETFORMPTR
        export  WINGETWINDOWSPOINTER
        export  WININVERTRECTANGLE
        export  FNTSETFONT
        export  WINDISPLAYNOTICE
        export  RSCOPENRESOURCEFILE
        export  FRMGETCONTROLPTR
        export  CTLENABLECONTROL
        export  FRMHANDLEEVENT
        export  FRMSETACTIVEFORM
        export  apiEntry
        export  apiInitialized
        export  driver
        export  callTarget
        export  callCount
        export  callWords
        export  recorded
        export  presets
        db      0

; ---------------------------------------------------------------------------------------------
; CALLAPIL: the gate's state.

apiEntry:       dw      0, 0            ; the environment's entry point: offset, then segment
apiInitialized: db      0               ; 1 while the program is initialised
apiNotPresent:  db      'Scribant API library not present or initialized', 13, 10, '$'

; ---------------------------------------------------------------------------------------------
; FINDAPI: the signature and the locator.

apiSignature:   db      11, 'Tavolan API'

; APIPRESENT (near): scans the vectors 60h to 67h, read straight from the table at 0000:0000,
; for the 12 bytes of the signature at the handler's offset 4. The first match wins.
; Found: carry clear, the entry point (the handler's offset + 2) in DX:AX, DX the segment.
; Not found: carry set. Changes AX, BX, DX, ES and the flags.
APIPRESENT:
        push    si
        mov     dx, 60h * 4             ; DX: the slot of the vector being tried
.vector:
        xor     bx, bx
        mov     es, bx
        mov     bx, dx
        les     bx, [es:bx]             ; ES:BX: the handler the vector points at
        xor     si, si
.byte:
        mov     al, [es:bx+si+4]
        cmp     al, [cs:apiSignature+si]
        jne     .differs
        inc     si
        cmp     si, 12
        jb      .byte
        mov     dx, es
        mov     ax, bx
        add     ax, 2
        pop     si
        clc
        ret
.differs:
        add     dx, 4
        cmp     dx, 68h * 4
        jb      .vector
        pop     si
        stc
        ret

; locate (near): runs the locator and, when it finds the environment, remembers the entry point.
; Carry set when there is none.
locate:
        call    APIPRESENT
        jc      .done
        mov     [cs:apiEntry], ax
        mov     [cs:apiEntry+2], dx
.done:
        ret

; ---------------------------------------------------------------------------------------------
; CALLAPIL: the four special entries and the common dispatch. Each is entered by a far call,
; with the caller's far return address on top of the stack.

notFound:
        mov     ax, 9000
        retf

PADINITIALIZE:
        call    locate
        jc      notFound
        mov     byte [cs:apiInitialized], 1
        xor     ax, ax                  ; service 0
        mov     cx, 3
        jmp     CALLPADAPI

PADTERMINATE:
        cmp     byte [cs:apiInitialized], 1
        jne     .notInitialised
        mov     byte [cs:apiInitialized], 0
        mov     ax, 1
        jmp     far [cs:apiEntry]       ; past the flag test, which would now fail
.notInitialised:
        retf

KBDUIENABLE:
        call    locate
        jc      notFound
        cmp     byte [cs:apiInitialized], 1
        je      initialised
        mov     ax, 256
        mov     cx, 3
        jmp     far [cs:apiEntry]

KBDUIDISABLE:
        call    locate
        jc      notFound
        cmp     byte [cs:apiInitialized], 1
        je      initialised
        mov     ax, 257
        mov     cx, 3
        jmp     far [cs:apiEntry]

initialised:                            ; the keyboard services while initialised: nothing
        xor     ax, ax
        retf

; CALLPADAPI: entered by jump from a numbered entry with the service number in AX.
CALLPADAPI:
        cmp     byte [cs:apiInitialized], 1
        jne     .notPresent
        jmp     far [cs:apiEntry]
.notPresent:
        mov     dx, cs
        mov     ds, dx
        mov     dx, apiNotPresent
        mov     ah, 09h
        int     21h
        mov     ax, 4CFFh
        int     21h

; ---------------------------------------------------------------------------------------------
; FUNCnnn: the numbered entries, two instructions each.

%macro  numbered 2
%1:
        mov     ax, %2
        jmp     CALLPADAPI
%endmacro

        numbered CTLENABLECONTROL, 6
        numbered FRMINITFORM, 39
        numbered FRMDRAWFORM, 41
        numbered FRMSETACTIVEFORM, 43
        numbered FRMGETCONTROLPTR, 49
        numbered FRMSETCONTROLVALUE, 55
        numbered FRMGETFORMPTR, 63
        numbered FRMHANDLEEVENT, 65
        numbered RSCOPENRESOURCEFILE, 82
        numbered WINGETACTIVEWINDOW, 98
        numbered WINGETDISPLAYWINDOW, 99
        numbered WINGETWINDOWSPOINTER, 102
        numbered WININVERTRECTANGLE, 132
        numbered FNTSETFONT, 146
        numbered WINDISPLAYNOTICE, 170
        numbered FRMGETWINDOWHANDLE, 179

; ---------------------------------------------------------------------------------------------
; The driver: entered by a far call with the program's registers. It pushes the callWords in
; order (the first word first), loads BX, CX, DX, SI, DI, BP and ES from the presets, calls
; callTarget far, and records AX, DX, SP and DS as it was entered and after the call. Whatever
; the callee left in SP, the driver returns with the SP it was entered with.

callTarget:     dw      0, 0            ; offset, then segment
callCount:      dw      0               ; how many words to push
callWords:      times 24 dw 0
presets:
.bx:    dw      0
.cx:    dw      0
.dx:    dw      0
.si:    dw      0
.di:    dw      0
.bp:    dw      0
.es:    dw      0

; recorded: the registers before the pushes, then after the call, in this order.
recorded:
before:
.ax:    dw      0
.dx:    dw      0
.sp:    dw      0
.ds:    dw      0
after:
.ax:    dw      0
.dx:    dw      0
.sp:    dw      0
.ds:    dw      0

driver:
        mov     [cs:before.ax], ax
        mov     [cs:before.dx], dx
        mov     [cs:before.sp], sp
        mov     [cs:before.ds], ds
        mov     cx, [cs:callCount]
        mov     si, callWords
.push:
        jcxz    .call
        push    word [cs:si]
        add     si, 2
        dec     cx
        jmp     .push
.call:
        mov     bx, [cs:presets.bx]
        mov     cx, [cs:presets.cx]
        mov     dx, [cs:presets.dx]
        mov     si, [cs:presets.si]
        mov     di, [cs:presets.di]
        mov     bp, [cs:presets.bp]
        mov     es, [cs:presets.es]
        call    far [cs:callTarget]
        mov     [cs:after.ax], ax
        mov     [cs:after.dx], dx
        mov     [cs:after.sp], sp
        mov     [cs:after.ds], ds
        mov     sp, [cs:before.sp]
        retf
