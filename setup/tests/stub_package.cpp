// A stand-in for the installer package in the command tests: records how it was
// started and behaves as the environment asks.
//   STUB_RECORD=<file>   append one line per argument, then "dir-mode <octal>" of its own folder
//   STUB_EXIT=<code>     exit with that code (default 0)
//   STUB_MAKE_EXE=1      create <folder>/Quillary from "/D=<folder>", and the folder's record
//                        that lists it, before exiting
//   STUB_IGNORE_TERM=1   ignore SIGTERM and sleep (a program that will not stop); with
//   STUB_READY=<file>    that file is created once SIGTERM is ignored
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (std::getenv("STUB_IGNORE_TERM")) {
    ::signal(SIGTERM, SIG_IGN);
    if (const char* ready = std::getenv("STUB_READY")) std::ofstream(ready) << "ready\n";
    for (;;) ::pause();
  }
  std::string folder;
  if (const char* record = std::getenv("STUB_RECORD")) {
    std::ofstream out(record, std::ios::app);
    for (int i = 1; i < argc; ++i) out << argv[i] << '\n';
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
      std::string dir(self, static_cast<std::size_t>(n));
      dir = dir.substr(0, dir.rfind('/'));
      struct stat st {};
      ::stat(dir.c_str(), &st);
      out << "dir-mode " << std::oct << (st.st_mode & 07777) << '\n';
    }
  }
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]).rfind("/D=", 0) == 0) folder = std::string(argv[i]).substr(3);
  const char* code = std::getenv("STUB_EXIT");
  const int exit_code = code ? std::atoi(code) : 0;
  if (std::getenv("STUB_MAKE_EXE") && !folder.empty()) {
    std::filesystem::create_directories(folder);
    std::ofstream((folder + "/Quillary").c_str()) << "program";
    std::ofstream((folder + "/.quillary-install.json").c_str()) << R"({"Files": ["Quillary"]})";
  }
  return exit_code;
}
