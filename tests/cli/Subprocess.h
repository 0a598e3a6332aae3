#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kesta::testing {

// Path of the kesta-cli built with the tests.
std::filesystem::path KestaCli();

struct RunResult {
  int status = -1;  // exit status, or 128 + signal number
  std::string out;
  std::string err;
  double seconds = 0;             // wall time from the start to the end
  std::int64_t peak_memory_kib = 0;  // the most the process held in RAM
};

// A kesta-cli process whose standard output and error go to files; its
// standard input reads Input.
class CliProcess {
public:
  explicit CliProcess(const std::vector<std::string>& args, const std::filesystem::path& input = "/dev/null");
  ~CliProcess();
  CliProcess(const CliProcess&) = delete;
  CliProcess& operator=(const CliProcess&) = delete;

  pid_t Pid() const { return pid_; }
  // Waits for the end and returns the status with everything written.
  RunResult Wait();

private:
  pid_t pid_ = -1;
  std::chrono::steady_clock::time_point start_;
  std::filesystem::path out_file_;
  std::filesystem::path err_file_;
};

// Runs kesta-cli with Args to the end, its standard input reading Input.
RunResult RunCli(const std::vector<std::string>& args, const std::filesystem::path& input = "/dev/null");

}  // namespace kesta::testing
