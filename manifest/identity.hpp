// Who the program is, compiled in.
#pragma once

#include <string_view>

namespace quill::manifest {

struct Identity {
  std::string_view product_name;
  std::string_view identifier;  // names the web view's profile folder
  std::string_view version;
  std::string_view package_name;
  std::string_view authors;
  std::string_view description;
};

inline constexpr Identity kIdentity{
    .product_name = "Quillary",
    .identifier = "com.pellux.fernhollow",
    .version = "0.9.3",
    .package_name = "fernhollow",
    .authors = "Pellux",
    .description = "Personal trading journal",
};

}  // namespace quill::manifest
