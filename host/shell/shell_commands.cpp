#include "shell/shell_commands.hpp"

#include <webkit2/webkit2.h>

namespace quill {

CommandReply run_shell_command(const ShellSettings& settings, GtkWidget* widget, std::string_view name) {
  GtkWindow* window = GTK_WINDOW(widget);
  GdkWindow* gdk = gtk_widget_get_window(widget);
  const GdkWindowState state = gdk ? gdk_window_get_state(gdk) : GdkWindowState{};
  const auto has = [&](GdkWindowState bit) { return (state & bit) != 0; };
  using nlohmann::json;
  if (name == "plugin:app|version") return CommandReply::json(settings.app_version);
  if (name == "plugin:app|name") return CommandReply::json(settings.app_name);
  if (name == "plugin:app|identifier") return CommandReply::json(settings.identifier);
  if (name == "plugin:app|shell_version")
    return CommandReply::json(std::to_string(webkit_get_major_version()) + "." +
                              std::to_string(webkit_get_minor_version()) + "." +
                              std::to_string(webkit_get_micro_version()));
  if (name == "plugin:window|title") return CommandReply::json(gtk_window_get_title(window));
  if (name == "plugin:window|is_maximized") return CommandReply::json(bool(gtk_window_is_maximized(window)));
  if (name == "plugin:window|is_minimized") return CommandReply::json(has(GDK_WINDOW_STATE_ICONIFIED));
  if (name == "plugin:window|is_fullscreen") return CommandReply::json(has(GDK_WINDOW_STATE_FULLSCREEN));
  if (name == "plugin:window|is_focused") return CommandReply::json(bool(gtk_window_is_active(window)));
  if (name == "plugin:window|is_visible") return CommandReply::json(bool(gtk_widget_get_visible(widget)));
  if (name == "plugin:window|is_resizable") return CommandReply::json(bool(gtk_window_get_resizable(window)));
  if (name == "plugin:window|is_decorated") return CommandReply::json(bool(gtk_window_get_decorated(window)));
  if (name == "plugin:window|scale_factor") return CommandReply::json(gtk_widget_get_scale_factor(widget));
  if (name == "plugin:window|inner_size") {
    const int scale = gtk_widget_get_scale_factor(widget);
    return CommandReply::json(json{{"width", gtk_widget_get_allocated_width(widget) * scale},
                                   {"height", gtk_widget_get_allocated_height(widget) * scale}});
  }
  if (name == "plugin:window|internal_toggle_maximize") {
    if (!settings.window.maximizable) return CommandReply::json(nullptr);
    if (gtk_window_is_maximized(window))
      gtk_window_unmaximize(window);
    else
      gtk_window_maximize(window);
    return CommandReply::json(nullptr);
  }
  // The page's own window (granted only to programs that draw their own title bar).
  if (name == "plugin:window|minimize") {
    gtk_window_iconify(window);
    return CommandReply::json(nullptr);
  }
  if (name == "plugin:window|close") {
    gtk_window_close(window);
    return CommandReply::json(nullptr);
  }
  if (name == "plugin:window|start_dragging") {
    // The press that asked for the drag is still held: move from where the pointer is.
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(widget));
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer) return CommandReply::fail("no pointer to drag with");
    int x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    gtk_window_begin_move_drag(window, 1, x, y, GDK_CURRENT_TIME);
    return CommandReply::json(nullptr);
  }
  return CommandReply::fail(std::string(name) + " is not available in this shell");
}

}  // namespace quill
