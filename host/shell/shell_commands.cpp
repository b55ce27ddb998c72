/*
 * Builds the shell's command table over one GTK window; every row answers at once, on the thread
 * that dispatches it. Reading rows wrap a getter whose value becomes the JSON reply; acting rows
 * run a change to the window and reply null. The lambdas hold `settings` by reference and the
 * window pointers by value, so both must stay alive while the table is used.
 */
#include "shell/shell_commands.hpp"

#include <webkit2/webkit2.h>

#include <string>

namespace quill {

namespace {

// A row that answers with what `read` gives.
template <class Read>
Command answer(std::string_view name, Read read) {
  // The getter is copied into the body and called anew for each request; the request itself is not
  // read.
  return {name, [read](const CommandRequest&) { return CommandReply::json(read()); }, RunOn::now};
}

// A row that does something to the window and answers null.
template <class Act>
Command act(std::string_view name, Act action) {
  return {name,
          [action](const CommandRequest&) {
            // Whatever the action returns is dropped; the reply is always JSON null.
            action();
            return CommandReply::json(nullptr);
          },
          RunOn::now};
}

bool in_state(GtkWidget* widget, GdkWindowState bit) {
  GdkWindow* gdk = gtk_widget_get_window(widget);
  // A widget not yet realized has no GdkWindow, and then every state reads as false.
  return gdk && (gdk_window_get_state(gdk) & bit) != 0;
}

}  // namespace

// The cast is done once; rows that need GtkWindow calls capture `window`, the others `widget`.
std::vector<Command> shell_commands(const ShellSettings& settings, GtkWidget* widget) {
  GtkWindow* window = GTK_WINDOW(widget);
  return {
      answer("plugin:app|version", [&settings] { return settings.app_version; }),
      answer("plugin:app|name", [&settings] { return settings.app_name; }),
      answer("plugin:app|identifier", [&settings] { return settings.identifier; }),
      answer("plugin:app|shell_version",
             [] {
               return std::to_string(webkit_get_major_version()) + "." + std::to_string(webkit_get_minor_version()) +
                      "." + std::to_string(webkit_get_micro_version());
             }),
      answer("plugin:window|title", [window] { return gtk_window_get_title(window); }),
      answer("plugin:window|is_maximized", [window] { return bool(gtk_window_is_maximized(window)); }),
      answer("plugin:window|is_minimized", [widget] { return in_state(widget, GDK_WINDOW_STATE_ICONIFIED); }),
      answer("plugin:window|is_fullscreen", [widget] { return in_state(widget, GDK_WINDOW_STATE_FULLSCREEN); }),
      answer("plugin:window|is_focused", [window] { return bool(gtk_window_is_active(window)); }),
      answer("plugin:window|is_visible", [widget] { return bool(gtk_widget_get_visible(widget)); }),
      answer("plugin:window|is_resizable", [window] { return bool(gtk_window_get_resizable(window)); }),
      answer("plugin:window|is_decorated", [window] { return bool(gtk_window_get_decorated(window)); }),
      answer("plugin:window|scale_factor", [widget] { return gtk_widget_get_scale_factor(widget); }),
      answer("plugin:window|inner_size",
             [widget] {
               // Allocated sizes are logical pixels; the scale turns them into device pixels, e.g.
               // 800 by 600 at scale 2 answers width 1600 and height 1200.
               const int scale = gtk_widget_get_scale_factor(widget);
               return nlohmann::json{{"width", gtk_widget_get_allocated_width(widget) * scale},
                                     {"height", gtk_widget_get_allocated_height(widget) * scale}};
             }),
      act("plugin:window|internal_toggle_maximize",
          [&settings, window] {
            // A window that is not maximizable ignores the toggle but still answers null.
            if (!settings.window.maximizable) return;
            if (gtk_window_is_maximized(window))
              gtk_window_unmaximize(window);
            else
              gtk_window_maximize(window);
          }),
      // The page's own window (granted only to programs that draw their own title bar).
      act("plugin:window|minimize", [window] { gtk_window_iconify(window); }),
      act("plugin:window|close", [window] { gtk_window_close(window); }),
      {"plugin:window|start_dragging",
       [widget, window](const CommandRequest&) {
         // The press that asked for the drag is still held: move from where the pointer is.
         GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(widget));
         // Without a default seat or a pointer the command fails with a text instead of dragging.
         GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
         if (!pointer) return CommandReply::fail("no pointer to drag with");
         int x = 0, y = 0;
         gdk_device_get_position(pointer, nullptr, &x, &y);
         // Button 1 and the pointer's root coordinates start the move from where the pointer is
         // now.
         gtk_window_begin_move_drag(window, 1, x, y, GDK_CURRENT_TIME);
         return CommandReply::json(nullptr);
       },
       RunOn::now},
  };
}

}  // namespace quill
