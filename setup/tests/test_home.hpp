// A private home for one test: HOME and the XDG folders point into a fresh
// temporary folder, and the environment is put back afterwards.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

namespace quill::setup::testing_support {

// Only HOME is set. The three XDG variables are unset, so code under test falls back to folders
// below the private home.
class TestHome {
 public:
  TestHome() {
    char pattern[] = "/tmp/setup-test-XXXXXX";
    root = ::mkdtemp(pattern);
    home = root / "home";
    std::filesystem::create_directories(home);
    // Each variable's earlier value, or its absence, is saved before it is unset, so the
    // destructor can restore it exactly.
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
      const char* v = std::getenv(name);
      saved_[name] = v ? std::optional<std::string>(v) : std::nullopt;
      ::unsetenv(name);
    }
    ::setenv("HOME", home.c_str(), 1);
  }
  ~TestHome() {
    for (const auto& [name, value] : saved_) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
    // The temporary tree is removed only after the environment is restored.
    std::filesystem::remove_all(root);
  }
  std::filesystem::path root, home;

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

inline std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Missing parent folders are made first, so a test can write any nested path in one call.
inline void spit(const std::filesystem::path& p, const std::string& text) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// Sets environment variables for one scope.
class EnvScope {
 public:
  void set(const char* name, const std::string& value) {
    // Only the first set of a name records its value, so repeated sets still restore the value
    // from before the scope.
    if (!saved_.count(name)) {
      const char* v = std::getenv(name);
      saved_[name] = v ? std::optional<std::string>(v) : std::nullopt;
    }
    ::setenv(name, value.c_str(), 1);
  }
  ~EnvScope() {
    for (const auto& [name, value] : saved_) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace quill::setup::testing_support
