/* The installer package, carried in the setup's read-only data. */
  .section .rodata
  .balign 16
  .global quill_setup_package
  .global quill_setup_package_end
quill_setup_package:
  .incbin QUILL_PACKAGE_FILE
quill_setup_package_end:
  .byte 0
  .section .note.GNU-stack,"",@progbits
