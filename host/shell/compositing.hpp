#pragma once
// Whether the web view composites its page with OpenGL. On a machine without a GPU the
// GL driver is a software rasteriser (Mesa's llvmpipe): every composited frame then
// redraws and blends each layer of the whole window on the CPU, and a page with a few
// translucent, blurred layers takes hundreds of milliseconds a frame. WebKit's own painting
// without compositing redraws only what changed, so it is used there instead.

#include <filesystem>

namespace quill {

enum class Compositing {
  automatic,  // WebKit decides (GL compositing)
  off,        // WebKit paints without compositing
};

/// Marks the page's root element `data-compositing="off"` (run at document start where the web
/// view paints without compositing): the page's own sign that backdrop blur is not drawn.
inline constexpr const char* kNoCompositingScript = "document.documentElement.setAttribute('data-compositing', 'off');";

/// `automatic` where `dri_dir` holds a GPU render node (renderD*), `off` otherwise: a
/// missing folder, or display-only nodes (cardN) as a virtual machine's framebuffer offers.
Compositing compositing_for(const std::filesystem::path& dri_dir = "/dev/dri");

}  // namespace quill
