/* The web view module, carried in the program's read-only data. */
  .section .rodata
  .balign 64
  .global quill_webview_module
  .global quill_webview_module_end
quill_webview_module:
  .incbin QUILL_WEBVIEW_MODULE_FILE
quill_webview_module_end:
  .byte 0
  .section .note.GNU-stack,"",@progbits
