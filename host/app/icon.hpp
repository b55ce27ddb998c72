// The program's icon, drawn rather than shipped so every size stays sharp.
#pragma once

#include <cairo.h>

namespace quill {

void paint_icon(cairo_t* cr, int size);

}  // namespace quill
