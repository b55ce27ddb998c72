// A page's downloads (exports, backups) land in the user's download folder under a
// free name; the page hears "download-finished" with the path written, or
// "download-failed" with the reason.
#pragma once

#include <webkit2/webkit2.h>

#include "shell/events.hpp"

namespace quill {

void save_downloads_in_download_folder(WebKitWebContext* context, EventChannel* events);

}  // namespace quill
