// Small text rules shared by the setup program and the installer package: the one
// rule that cleans an install location, the check of an install folder, the
// system-error form and Desktop Entry escaping.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quill::setup {

// `text` without leading and trailing Unicode white space (UTF-8; bytes that do not
// decode stay as they are).
std::string trim_unicode_space(std::string_view text);

// A recorded install location as the program uses it: white space trimmed, then
// every leading and trailing double quote removed (white space inside the quotes
// stays). The one rule for locations read from the install record.
std::string clean_location(std::string_view recorded);

// A folder typed or picked by the user, made ready for installing: white space
// trimmed and trailing "/" removed. Nullopt when it cannot be installed into:
// empty, the root, not absolute, or holding a double quote or a control
// character (which no launcher entry could carry).
std::optional<std::string> install_folder(std::string_view typed);

// "<system message> (os error <code>)".
std::string os_error_text(int code);

// The size text carried from the build, parsed as an unsigned decimal (white space
// around ignored, one leading "+" allowed); 0 when it does not parse.
unsigned long long parse_size_text(std::string_view text);

// One argument of a Desktop Entry Exec line: quoted, with the characters that the
// quoting reserves escaped, "%" doubled, then the value's own escapes applied.
std::string exec_argument(std::string_view arg);

// A Desktop Entry string value: backslash, newline, tab and carriage return escaped.
std::string entry_string(std::string_view value);

// The launcher entry of the installed program; without an Icon line when `icon` is "".
std::string desktop_entry(std::string_view exe, std::string_view folder, std::string_view icon);

}  // namespace quill::setup
