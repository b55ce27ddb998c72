#include "shell/runner.hpp"

#include <iostream>
#include <variant>

#include "shell/program_exit.hpp"
#include "shell/startup_thread.hpp"

namespace quill {

namespace {

int finish(const ProgramExit& exit) {
  if (!exit.message.empty()) std::cerr << exit.message << '\n';
  return exit.code;
}

}  // namespace

int run_program(const Program& program) {
  auto built = build_on_startup_thread(program.settings);
  if (auto* failed = std::get_if<ProgramExit>(&built)) return finish(*failed);
  const ShellSettings& settings = std::get<ShellSettings>(built);

  TaskPool pool;  // declared before the window opens, joined after it closed
  const std::span<const Command> commands = program.commands;
  const InvokeHandler handler = [commands, &pool](Invoke& call) { return dispatch(commands, call, pool); };
  return finish(exit_for(run_shell_until_closed(settings, handler, pool), program.build_failure));
}

}  // namespace quill
