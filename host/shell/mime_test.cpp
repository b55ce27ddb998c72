#include "shell/mime.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace quill::mime {
namespace {

struct Case {
  std::string_view name;
  std::string bytes;
  std::string_view type;
};

// One row per decision the host makes: signatures win over names, names decide
// otherwise, and anything unknown is plain bytes.
TEST(Mime, TypeForNameAndBytes) {
  const Case cases[] = {
      {"/_next/static/media/a.woff2", "wOF2\0\1", "application/font-woff"},
      {"/_next/static/media/a.woff", "wOFF\0\1", "application/font-woff"},
      {"/renamed.bin", "wOF2", "application/font-woff"},
      {"/icon.png", "\x89PNG\r\n\x1a\n....", "image/png"},
      {"/a.gif", "GIF89a", "image/gif"},
      {"/a.jpg", "\xFF\xD8\xFF\xE0", "image/jpeg"},
      {"/favicon.ico", std::string("\0\0\1\0\1\0", 6), "image/x-icon"},
      {"/index.html", "<!DOCTYPE html>", "text/html"},
      {"/a.js", "x", "text/javascript"},
      {"/a.mjs", "x", "text/javascript"},
      {"/a.css", "x", "text/css"},
      {"/index.txt", "x", "text/plain"},
      {"/a.json", "{}", "application/json"},
      {"/a.svg", "<svg/>", "image/svg+xml"},
      {"/a.webp", "RIFF", "image/webp"},
      // The content decides over the name.
      {"/odd.html", "GIF8 is not a page", "image/gif"},
      // Extensions are exact: no case folding, no match inside the name.
      {"/INDEX.HTML", "x", "application/octet-stream"},
      {"/a.html.bak", "x", "application/octet-stream"},
      {"/blob", "", "application/octet-stream"},
      {"", "", "application/octet-stream"},
      // Too short to hold a whole signature.
      {"/short", "\x89PNG", "application/octet-stream"},
  };
  for (const Case& c : cases) EXPECT_EQ(type_for(c.name, c.bytes), c.type) << "name " << c.name;
}

TEST(Mime, FontsByName) {
  EXPECT_TRUE(is_font_name("/_next/static/media/material-symbols-outlined.abc.woff2"));
  EXPECT_TRUE(is_font_name("x.woff"));
  EXPECT_FALSE(is_font_name("x.woff2.map"));
  EXPECT_FALSE(is_font_name("x.ttf"));
  EXPECT_FALSE(is_font_name("woff2"));
}

}  // namespace
}  // namespace quill::mime
