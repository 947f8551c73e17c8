// qln_setjmp and qln_longjmp (jump.h) for the System V x86-64 calling convention. The C library's own pair refuses
// jumps that it cannot prove to lead up the same stack.

#define SAVED_RBX 0
#define SAVED_RBP 8
#define SAVED_R12 16
#define SAVED_R13 24
#define SAVED_R14 32
#define SAVED_R15 40
#define SAVED_RSP 48
#define SAVED_RIP 56
#define SAVED_MXCSR 64
#define SAVED_X87_CONTROL 68

    .text

    .globl qln_setjmp
    .hidden qln_setjmp
    .type qln_setjmp, @function
qln_setjmp:
    .cfi_startproc
    mov %rbx, SAVED_RBX(%rdi)
    mov %rbp, SAVED_RBP(%rdi)
    mov %r12, SAVED_R12(%rdi)
    mov %r13, SAVED_R13(%rdi)
    mov %r14, SAVED_R14(%rdi)
    mov %r15, SAVED_R15(%rdi)
    lea 8(%rsp), %rax
    mov %rax, SAVED_RSP(%rdi)
    mov (%rsp), %rax
    mov %rax, SAVED_RIP(%rdi)
    stmxcsr SAVED_MXCSR(%rdi)
    fnstcw SAVED_X87_CONTROL(%rdi)
    xor %eax, %eax
    ret
    .cfi_endproc
    .size qln_setjmp, . - qln_setjmp

    .globl qln_longjmp
    .hidden qln_longjmp
    .type qln_longjmp, @function
qln_longjmp:
    .cfi_startproc
    mov $1, %eax
    test %esi, %esi
    cmovnz %esi, %eax
    mov SAVED_RBX(%rdi), %rbx
    mov SAVED_RBP(%rdi), %rbp
    mov SAVED_R12(%rdi), %r12
    mov SAVED_R13(%rdi), %r13
    mov SAVED_R14(%rdi), %r14
    mov SAVED_R15(%rdi), %r15
    ldmxcsr SAVED_MXCSR(%rdi)
    fldcw SAVED_X87_CONTROL(%rdi)
    // The buffer may lie in a frame that is being abandoned, so it is read to the end before the stack changes.
    mov SAVED_RIP(%rdi), %rdx
    mov SAVED_RSP(%rdi), %rsp
    jmp *%rdx
    .cfi_endproc
    .size qln_longjmp, . - qln_longjmp

    .section .note.GNU-stack, "", @progbits
