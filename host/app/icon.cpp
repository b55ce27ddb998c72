/*
 * Paints the icon into a size-by-size square with cairo: a rounded dark tile with a thin border,
 * then a filled quill vane and a round-capped shaft, each placed as a fraction of size.
 */
#include "app/icon.hpp"

#include <cmath>

namespace quill {

void paint_icon(cairo_t* cr, int size) {
  const double s = size;
  // The corner radius is a fifth of the side, so a 64 px icon gets 12.8 px corners.
  const double r = s * 0.2;
  // Rounded tile in the interface's base colour.
  cairo_new_sub_path(cr);
  cairo_arc(cr, s - r, r, r, -M_PI / 2, 0);
  cairo_arc(cr, s - r, s - r, r, 0, M_PI / 2);
  cairo_arc(cr, r, s - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, r, r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, 7 / 255.0, 7 / 255.0, 9 / 255.0);
  // fill_preserve keeps the tile path, so the border stroke that follows traces the same outline.
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 0.16, 0.16, 0.19);
  // The border grows with size but never drops below 1: 16 gives 1, and 64 gives 2.
  cairo_set_line_width(cr, std::max(1.0, s / 32));
  cairo_stroke(cr);
  // A quill: a slanted vane with its shaft, in the accent colour.
  cairo_set_source_rgb(cr, 0.96, 0.72, 0.26);
  cairo_move_to(cr, s * 0.26, s * 0.78);
  cairo_curve_to(cr, s * 0.30, s * 0.45, s * 0.52, s * 0.22, s * 0.80, s * 0.18);
  cairo_curve_to(cr, s * 0.74, s * 0.44, s * 0.56, s * 0.62, s * 0.30, s * 0.70);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_set_line_width(cr, std::max(1.0, s / 20));
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(cr, s * 0.20, s * 0.84);
  cairo_line_to(cr, s * 0.34, s * 0.66);
  cairo_stroke(cr);
}

}  // namespace quill
