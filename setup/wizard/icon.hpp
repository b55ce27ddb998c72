// The setup's mark: a yellow tile with two cut corners, a dark rising line and a red dot.
#pragma once

#include <cairo.h>

namespace quill::setup {

void paint_setup_icon(cairo_t* cr, int size);

}  // namespace quill::setup
