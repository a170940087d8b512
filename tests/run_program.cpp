// Child-process runner for the end-to-end tests. PELMO_WRAPPER, when set, names a
// command (such as valgrind with its options) that every run of pelmo goes through.
#include "run_program.h"

#include "test_files.h"

#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

// POSIX defines it but no header need declare it; glibc's <unistd.h> does, macOS's not.
extern char **environ; // NOLINT(readability-redundant-declaration)

std::vector<std::string> wrapped_command(const std::string &program,
                                         const std::vector<std::string> &args) {
  std::vector<std::string> words;
  if (const char *wrapper = std::getenv("PELMO_WRAPPER")) {
    std::istringstream split(wrapper);
    for (std::string word; split >> word;)
      words.push_back(word);
  }
  words.push_back(program);
  words.insert(words.end(), args.begin(), args.end());
  return words;
}

program_result run_program(const std::string &program, const std::vector<std::string> &args,
                           const std::string &dir, const std::vector<std::string> &env,
                           standard_input input) {
  return run_command(wrapped_command(program, args), dir, env, input);
}

program_result run_command(std::vector<std::string> words, const std::string &dir,
                           const std::vector<std::string> &env, standard_input input) {
  std::vector<char *> argv;
  for (auto &word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);

  std::vector<std::string> entries(env);
  for (char **entry = environ; *entry; ++entry)
    entries.emplace_back(*entry);
  std::vector<char *> envp;
  for (auto &entry : entries)
    envp.push_back(entry.data());
  envp.push_back(nullptr);

  const std::string out = dir + "/.stdout";
  const std::string err = dir + "/.stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (input == standard_input::closed)
    posix_spawn_file_actions_addclose(&actions, 0);
  else
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // In dir, so that a test can name files there as the user would, relative to it.
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  pid_t pid = 0;
  program_result result;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0)
    return result;
  int wait_status = 0;
  if (waitpid(pid, &wait_status, 0) == pid && WIFEXITED(wait_status))
    result.status = WEXITSTATUS(wait_status);
  result.out = read_file(out);
  result.err = read_file(err);
  return result;
}

bool tools_required() {
  const char *required = std::getenv("PELMO_REQUIRE_TOOLS");
  return required != nullptr && *required != '\0';
}
