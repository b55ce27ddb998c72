// Build step: the main program's icon as a PNG for its launcher entries.
//   write_icon_png <out.png> <size>
#include <cairo.h>

#include <string>

#include "app/icon.hpp"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const int size = std::stoi(argv[2]);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);
  quill::paint_icon(cr, size);
  cairo_destroy(cr);
  const bool ok = cairo_surface_write_to_png(surface, argv[1]) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok ? 0 : 1;
}
