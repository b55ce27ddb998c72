/*
 * Implements the wizard's commands. Each one reads its required arguments, does one job against
 * the file system or a child process, and answers with JSON or a failure text. setup_commands
 * binds them into a table whose lambdas hold the context by reference, so the context must outlive
 * the table. install hands the work to run_install and reports progress through the context's step
 * sink, and pick_dir reaches the folder chooser through the context's callback.
 */
#include "wizard/commands.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

#include "common/entries.hpp"
#include "common/places.hpp"
#include "common/record.hpp"
#include "common/text_rules.hpp"
#include "wizard/folder_choice.hpp"

extern char** environ;

namespace quill::setup {

namespace {

// A raw body, a non-object argument set or a missing key throws with the missing-key text. A
// present key of another JSON type throws with its type name, so the string "true" is refused.
bool require_bool(const CommandRequest& req, const std::string& key) {
  if (req.raw_body || !req.args.is_object() || !req.args.contains(key))
    throw InvalidArgs(invalid_args_text(req.name, key, "command " + req.name + " missing required key " + key));
  const auto& v = req.args.at(key);
  if (!v.is_boolean())
    throw InvalidArgs(
        invalid_args_text(req.name, key, "invalid type: " + std::string(v.type_name()) + ", expected a boolean"));
  return v.get<bool>();
}

}  // namespace

CommandReply info(const SetupContext& ctx) {
  const auto current = read_install_entry(record_path(kProduct));
  const std::string autostart = autostart_entry_path();
  struct stat st {};
  // Startup counts as on only when the autostart entry exists as a regular file; an empty path
  // counts as off.
  const bool startup = !autostart.empty() && ::stat(autostart.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  nlohmann::ordered_json out;
  out["version"] = ctx.version;
  // With no install record, the default folder is offered instead.
  out["dir"] = current ? current->location : default_install_dir();
  out["installed"] = current ? nlohmann::ordered_json(current->version) : nlohmann::ordered_json(nullptr);
  out["legacy"] = read_install_entry(record_path(kLegacyProduct)).has_value();
  // Build text that cannot be read becomes a size of 0.
  out["size"] = parse_size_text(ctx.installed_size_text);
  if (current) {
    // The install's own entry on the desktop: a user's file by that name is not one.
    const auto entry = desktop_entry_path();
    // The record's folder is resolved where possible, so the program path matches what entry_owner
    // compares against; a file merely named like the entry does not count.
    const std::string folder = resolved_folder(current->location).value_or(current->location);
    out["desktop"] = entry && entry_owner(*entry, {join_path(folder, kExeName)}) == EntryOwner::kThis;
  } else {
    // With nothing installed yet, the desktop shortcut choice starts as on.
    out["desktop"] = true;
  }
  out["startup"] = startup;
  // With the replace handler, invalid UTF-8 in a string such as a folder name is substituted
  // during dump instead of throwing.
  return CommandReply::json_text(out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

CommandReply free_space(const CommandRequest& req) {
  const std::string dir = require_string(req, "dir");
  // The install folder may not exist yet, so the space is measured on its nearest existing
  // ancestor; none gives a null reply.
  const auto folder = existing_folder_of(dir);
  if (!folder) return CommandReply::json(nullptr);
  struct statvfs vfs {};
  if (::statvfs(folder->c_str(), &vfs) != 0) return CommandReply::json(nullptr);
  // Blocks available to this user (reserved blocks excluded).
  return CommandReply::json(static_cast<unsigned long long>(vfs.f_bavail) *
                            static_cast<unsigned long long>(vfs.f_frsize));
}

CommandReply launch(const CommandRequest& req) {
  const std::string exe = require_string(req, "exe");
  const std::string parent = std::filesystem::path(exe).parent_path().string();
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  // The program starts with its own folder as the working folder; a bare name with no parent keeps
  // the setup's working folder.
  if (!parent.empty()) posix_spawn_file_actions_addchdir_np(&actions, parent.c_str());
  // Its own session: the program outlives the setup, which closes right after.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  char* argv[] = {const_cast<char*>(exe.c_str()), nullptr};
  pid_t pid = 0;
  const int err = ::posix_spawn(&pid, exe.c_str(), &actions, &attr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // A spawn error comes back as a failure text; success answers null.
  if (err) return CommandReply::fail(os_error_text(err));
  // Reaped in the background, so it leaves no zombie while the setup stays open.
  std::thread([pid] {
    int status = 0;
    ::waitpid(pid, &status, 0);
  }).detach();
  return CommandReply::json(nullptr);
}

CommandReply pick_dir(const SetupContext& ctx, const CommandRequest& req) {
  const std::string current = require_string(req, "current");
  const auto start = existing_folder_of(current);
  // With no chooser, or when the user cancels, the reply is null. An empty start lets the dialog
  // choose where to open.
  const auto picked = ctx.choose_folder ? ctx.choose_folder(start.value_or("")) : std::nullopt;
  // Only an absolute pick is turned into an install folder.
  if (!picked || picked->empty() || picked->front() != '/') return CommandReply::json(nullptr);
  return CommandReply::json(install_folder_for_pick(*picked));
}

CommandReply install(const SetupContext& ctx, const CommandRequest& req) {
  // A missing or non-boolean desktop or startup key throws before anything is installed.
  InstallOptions options{require_string(req, "dir"), require_bool(req, "desktop"), require_bool(req, "startup")};
  const InstallOutcome outcome = run_install(options, ctx.package, ctx.emit_step);
  return outcome.ok ? CommandReply::json(outcome.text) : CommandReply::fail(outcome.text);
}

// The context is captured by reference, not copied, so these entries stay valid only while ctx
// does.
std::vector<Command> setup_commands(const SetupContext& ctx) {
  return {
      {"info", [&ctx](const CommandRequest&) { return info(ctx); }, RunOn::now},
      {"launch", launch, RunOn::now},
      {"install", [&ctx](const CommandRequest& req) { return install(ctx, req); }, RunOn::task},
      {"pick_dir", [&ctx](const CommandRequest& req) { return pick_dir(ctx, req); }, RunOn::task},
      {"free_space", free_space, RunOn::now},
  };
}

}  // namespace quill::setup
