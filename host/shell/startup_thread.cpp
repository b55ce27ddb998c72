/*
 * Runs the manifest builder on its own pthread with an 8 MiB stack and joins it before returning.
 * The thread and its caller share one StartupJob on the caller's stack: the thread stores either
 * the built settings or the fault text, and the caller turns a missing result into exit 101.
 */
#include "shell/startup_thread.hpp"

#include <pthread.h>

#include <cstring>
#include <optional>
#include <string>

namespace quill {

namespace {

struct StartupJob {
  const std::function<ShellSettings()>* build;
  std::optional<ShellSettings> settings;
  std::string fault;
};

void* startup_main(void* arg) {
  auto* job = static_cast<StartupJob*>(arg);
  try {
    // Every exception is caught here; one escaping a thread's start routine would end the process.
    job->settings = (*job->build)();
  } catch (const std::exception& e) {
    job->fault = e.what();
  } catch (...) {
    job->fault = "unknown fault";
  }
  return nullptr;
}

}  // namespace

std::variant<ShellSettings, ProgramExit> build_on_startup_thread(const std::function<ShellSettings()>& build) {
  StartupJob job{&build, std::nullopt, {}};
  pthread_attr_t attr;
  if (int err = pthread_attr_init(&attr); err != 0)
    return ProgramExit{kStartFailedExitCode,
                       std::string("unable to create thread with 8MiB stack: ") + std::strerror(err)};
  pthread_t thread;
  int err = pthread_attr_setstacksize(&attr, kStartupStackBytes);
  if (err == 0) err = pthread_create(&thread, &attr, startup_main, &job);
  // The attributes are destroyed whether or not the thread started; a failed setstacksize skips
  // pthread_create.
  pthread_attr_destroy(&attr);
  if (err != 0)
    return ProgramExit{kStartFailedExitCode,
                       std::string("unable to create thread with 8MiB stack: ") + std::strerror(err)};
  pthread_setname_np(thread, "gen-context");
  pthread_join(thread, nullptr);
  if (!job.settings) return ProgramExit{kStartFailedExitCode, "creating the generated context panicked: " + job.fault};
  return std::move(*job.settings);
}

}  // namespace quill
