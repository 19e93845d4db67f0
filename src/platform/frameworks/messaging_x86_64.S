// The message senders: each saves the argument registers, asks the double which
// implementation answers (gk_frameworks_lookup and its kin, which also keep Apple's rules),
// puts the registers back and jumps to it, so that the implementation sees the call exactly
// as the sender made it.

#if !defined(__x86_64__)
#error "the frameworks double's message senders are written for x86-64"
#endif

// SAVE: the six integer argument registers, %rax (the vector-register count of a variadic
// call) and %xmm0-%xmm7, in a 16-byte-aligned frame.
.macro SAVE
  pushq %rbp
  movq %rsp, %rbp
  subq $192, %rsp
  movq %rdi, 0(%rsp)
  movq %rsi, 8(%rsp)
  movq %rdx, 16(%rsp)
  movq %rcx, 24(%rsp)
  movq %r8, 32(%rsp)
  movq %r9, 40(%rsp)
  movq %rax, 48(%rsp)
  movdqa %xmm0, 64(%rsp)
  movdqa %xmm1, 80(%rsp)
  movdqa %xmm2, 96(%rsp)
  movdqa %xmm3, 112(%rsp)
  movdqa %xmm4, 128(%rsp)
  movdqa %xmm5, 144(%rsp)
  movdqa %xmm6, 160(%rsp)
  movdqa %xmm7, 176(%rsp)
.endm

.macro RESTORE
  movq 0(%rsp), %rdi
  movq 8(%rsp), %rsi
  movq 16(%rsp), %rdx
  movq 24(%rsp), %rcx
  movq 32(%rsp), %r8
  movq 40(%rsp), %r9
  movq 48(%rsp), %rax
  movdqa 64(%rsp), %xmm0
  movdqa 80(%rsp), %xmm1
  movdqa 96(%rsp), %xmm2
  movdqa 112(%rsp), %xmm3
  movdqa 128(%rsp), %xmm4
  movdqa 144(%rsp), %xmm5
  movdqa 160(%rsp), %xmm6
  movdqa 176(%rsp), %xmm7
  leave
.endm

  .text

// id objc_msgSend(id self, SEL op, ...)
  .globl objc_msgSend
  .type objc_msgSend, @function
objc_msgSend:
  .cfi_startproc
  SAVE
  call gk_frameworks_lookup@PLT
  movq %rax, %r11
  RESTORE
  jmp *%r11
  .cfi_endproc
  .size objc_msgSend, .-objc_msgSend

// void objc_msgSend_stret(void* result, id self, SEL op, ...)
  .globl objc_msgSend_stret
  .type objc_msgSend_stret, @function
objc_msgSend_stret:
  .cfi_startproc
  SAVE
  movq %rsi, %rdi
  movq %rdx, %rsi
  call gk_frameworks_lookup_stret@PLT
  movq %rax, %r11
  RESTORE
  jmp *%r11
  .cfi_endproc
  .size objc_msgSend_stret, .-objc_msgSend_stret

// id objc_msgSendSuper(struct objc_super* super, SEL op, ...)
  .globl objc_msgSendSuper
  .type objc_msgSendSuper, @function
objc_msgSendSuper:
  .cfi_startproc
  SAVE
  call gk_frameworks_lookup_super@PLT
  movq %rax, %r11
  RESTORE
  movq (%rdi), %rdi
  jmp *%r11
  .cfi_endproc
  .size objc_msgSendSuper, .-objc_msgSendSuper

// What a message to nil returns: zero in every result register.
  .globl gk_frameworks_nil_result
  .type gk_frameworks_nil_result, @function
gk_frameworks_nil_result:
  .cfi_startproc
  xorl %eax, %eax
  xorl %edx, %edx
  pxor %xmm0, %xmm0
  pxor %xmm1, %xmm1
  ret
  .cfi_endproc
  .size gk_frameworks_nil_result, .-gk_frameworks_nil_result

  .section .note.GNU-stack,"",@progbits
