# Build step: the main program's byte size as the text the setup reports.
#   cmake -DPROGRAM=<file> -DOUT=<header> -P installed_size.cmake
file(SIZE "${PROGRAM}" size)
set(text "// Generated at build time: the main program's size in bytes.\n#pragma once\n#define QUILL_INSTALLED_SIZE \"${size}\"\n")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUT}" "${text}")
endif()
