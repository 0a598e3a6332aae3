/*
 * Starts kesta-cli as a child process and gathers its exit status, output, run time and peak
 * memory. The constructor forks and ties the child's standard streams to files, Wait reaps the
 * child and reads those files back, and the destructor deletes them. pid_ links these steps: it is
 * above zero only while a child is still to be reaped.
 */
#include "Subprocess.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kesta::testing {
namespace fs = std::filesystem;
namespace {

std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

fs::path KestaCli() {
  const char* build = std::getenv("KESTA_BUILD_DIR");
  return fs::path(build != nullptr ? build : "build") / "cli" / "kesta-cli";
}

CliProcess::CliProcess(const std::vector<std::string>& args, const fs::path& input) {
  // Counter and process id together keep file names apart, both within one test program and
  // between programs running at once.
  static int counter = 0;
  const fs::path base = fs::temp_directory_path() / ("kesta-cli-" + std::to_string(getpid()) + "-" +
                                                     std::to_string(++counter));
  out_file_ = base.string() + ".out";
  err_file_ = base.string() + ".err";
  const std::string program = KestaCli().string();
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  start_ = std::chrono::steady_clock::now();
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    const int out = open(out_file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(err_file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int in = open(input.c_str(), O_RDONLY);
    // _exit, because the child is a copy of the test program: exit would run its exit handlers and
    // flush its buffered output a second time.
    if (out < 0 || err < 0 || in < 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    execv(argv[0], argv.data());
    _exit(127);
  }
}

CliProcess::~CliProcess() {
  // Skipped once Wait has set pid_ to -1, as kill(-1, ...) would signal every process it may
  // reach.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  std::error_code ignored;
  fs::remove(out_file_, ignored);
  fs::remove(err_file_, ignored);
}

RunResult CliProcess::Wait() {
  RunResult result;
  int status = 0;
  rusage usage{};
  if (wait4(pid_, &status, 0, &usage) == pid_) {
    // A child ended by SIGKILL (9) gives 128 + 9 = 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    result.peak_memory_kib = usage.ru_maxrss;
  }
  pid_ = -1;
  result.out = Slurp(out_file_);
  result.err = Slurp(err_file_);
  return result;
}

RunResult RunCli(const std::vector<std::string>& args, const fs::path& input) { return CliProcess(args, input).Wait(); }

}  // namespace kesta::testing
