/*
 * Lets a worker thread open a GTK folder chooser and wait for the answer. choose_folder_blocking
 * puts a heap Request on the main loop through an idle callback, and open_on_main builds and shows
 * the native dialog there. on_response fulfils the request's promise when the dialog closes and
 * then deletes the request. The worker's future is its only link back.
 */
#include "wizard/folder_dialog.hpp"

#include <gtk/gtk.h>

#include <future>
#include <memory>

namespace quill::setup {

namespace {

struct Request {
  std::string start, title;
  std::promise<std::optional<std::string>> result;
};

// The last visible top-level window becomes the dialog's parent, or null when none is visible.
GtkWindow* setup_window() {
  GList* windows = gtk_window_list_toplevels();
  GtkWindow* found = nullptr;
  for (GList* w = windows; w; w = w->next)
    if (gtk_widget_get_visible(GTK_WIDGET(w->data))) found = GTK_WINDOW(w->data);
  g_list_free(windows);
  return found;
}

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  // The response takes ownership of the Request passed at connect time, so it is freed once its
  // promise is set.
  std::unique_ptr<Request> req(static_cast<Request*>(data));
  std::optional<std::string> chosen;
  if (response == GTK_RESPONSE_ACCEPT) {
    if (char* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      chosen = path;  // a file-system path; other locations give none
      g_free(path);
    }
  }
  // A cancel, or a location with no local path, gives none.
  req->result.set_value(chosen);
  // Releases the reference created by gtk_file_chooser_native_new.
  g_object_unref(dialog);
}

gboolean open_on_main(gpointer data) {
  auto* req = static_cast<Request*>(data);
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      req->title.c_str(), setup_window(), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Select", "_Cancel");
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(dialog), TRUE);
  if (!req->start.empty()) gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), req->start.c_str());
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), req);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  // Returning G_SOURCE_REMOVE makes the idle callback run only once per request.
  return G_SOURCE_REMOVE;
}

}  // namespace

std::optional<std::string> choose_folder_blocking(const std::string& start, const std::string& title) {
  auto* req = new Request{start, title, {}};
  auto future = req->result.get_future();
  g_idle_add_full(G_PRIORITY_DEFAULT, open_on_main, req, nullptr);
  // Blocks until on_response sets the value. On the UI thread this would never return, because the
  // idle callback could not run.
  return future.get();
}

}  // namespace quill::setup
