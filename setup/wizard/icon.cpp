/*
 * Draws the setup's mark with cairo on a 24-unit grid scaled to the requested pixel size.
 */
#include "wizard/icon.hpp"

namespace quill::setup {

void paint_setup_icon(cairo_t* cr, int size) {
  // A size of 48 gives k = 2, so the corner cut at 18.7 lands at 37.4 pixels.
  const double k = size / 24.0;
  cairo_scale(cr, k, k);
  // The tile is a square with its top-right and bottom-left corners cut 5.3 units deep.
  cairo_move_to(cr, 0, 0);
  cairo_line_to(cr, 18.7, 0);
  cairo_line_to(cr, 24, 5.3);
  cairo_line_to(cr, 24, 24);
  cairo_line_to(cr, 5.3, 24);
  cairo_line_to(cr, 0, 18.7);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, 0xfc / 255.0, 0xee / 255.0, 0x0a / 255.0);
  cairo_fill(cr);
  cairo_move_to(cr, 3, 17);
  cairo_line_to(cr, 8, 11);
  cairo_line_to(cr, 12, 15);
  cairo_line_to(cr, 20, 5);
  cairo_set_line_width(cr, 2.6);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
  cairo_set_source_rgb(cr, 6 / 255.0, 6 / 255.0, 8 / 255.0);
  cairo_stroke(cr);
  // The red square sits at the upper end of the rising line.
  cairo_rectangle(cr, 18.5, 3.5, 3, 3);
  cairo_set_source_rgb(cr, 1, 0, 0x3c / 255.0);
  cairo_fill(cr);
}

}  // namespace quill::setup
