/*
 * Hooks the context's download-started signal so each download gets its own DownloadState, owned
 * by the download object and freed with it. decide-destination picks a free name in the download
 * folder and sets a destination that is never overwritten. failed records the first reason it
 * hears. finished then sends the page one event: download-finished with the path, or
 * download-failed with the reason.
 */
#include "shell/webview_downloads.hpp"

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "shell/downloads.hpp"

namespace quill {

namespace {

struct DownloadState {
  EventChannel* events;
  std::string name;  // as the page gave it
  std::string path;
  std::string error;  // set once it failed
};

void download_fail(DownloadState& state, std::string error) {
  // Only the first reason is kept, so a later report cannot replace it. One such report is the
  // failure WebKit signals after the cancel below.
  if (state.error.empty()) state.error = std::move(error);
}

gboolean on_download_destination(WebKitDownload* download, gchar* suggested, gpointer data) {
  auto& state = *static_cast<DownloadState*>(data);
  state.name = suggested ? suggested : "";
  const std::optional<std::string> dir = download_dir();
  if (!dir || g_mkdir_with_parents(dir->c_str(), 0755) != 0) {
    download_fail(state,
                  "cannot make the download folder " + dir.value_or("(no home folder)") + ": " + std::strerror(errno));
    // Returning TRUE after cancelling stops any other handler from choosing a destination.
    webkit_download_cancel(download);
    return TRUE;
  }
  // The page's name is first made plain, then changed until no file of that name exists in the
  // folder.
  const std::string name = free_download_name(plain_download_name(state.name), [&](const std::string& candidate) {
    return g_file_test((*dir + "/" + candidate).c_str(), G_FILE_TEST_EXISTS);
  });
  state.path = *dir + "/" + name;
  // Never over a file that appeared meanwhile: the download fails instead.
  webkit_download_set_allow_overwrite(download, FALSE);
  char* uri = g_filename_to_uri(state.path.c_str(), nullptr, nullptr);
  webkit_download_set_destination(download, uri);
  g_free(uri);
  return TRUE;
}

void on_download_failed(WebKitDownload*, GError* error, gpointer data) {
  download_fail(*static_cast<DownloadState*>(data), error ? error->message : "the download failed");
}

// Emitted after a failure too; the page hears one of the two events.
void on_download_finished(WebKitDownload*, gpointer data) {
  auto& state = *static_cast<DownloadState*>(data);
  // With no event channel, the download still happens but the page hears nothing.
  if (!state.events) return;
  if (state.error.empty())
    state.events->emit("download-finished", {{"name", state.name}, {"path", state.path}});
  else
    state.events->emit("download-failed", {{"name", state.name}, {"error", state.error}});
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
  // The destroy notify deletes this state when the download object goes, so the three handlers
  // below never see it freed.
  auto* state = new DownloadState{static_cast<EventChannel*>(data), {}, {}, {}};
  g_object_set_data_full(G_OBJECT(download), "quill-download", state,
                         [](gpointer p) { delete static_cast<DownloadState*>(p); });
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_download_destination), state);
  g_signal_connect(download, "failed", G_CALLBACK(on_download_failed), state);
  g_signal_connect(download, "finished", G_CALLBACK(on_download_finished), state);
}

}  // namespace

void save_downloads_in_download_folder(WebKitWebContext* context, EventChannel* events) {
  g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), events);
}

}  // namespace quill
