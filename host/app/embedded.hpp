// The interface export, generated into the build at compile time.
#pragma once

#include "shell/embedded_files.hpp"

extern const quill::EmbeddedFileTable quill_embedded_files;
