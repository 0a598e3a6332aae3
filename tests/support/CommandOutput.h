#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace kesta::testing {

// Runs a shell command and returns what it printed on its standard output; empty when it failed.
inline std::string CommandOutput(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return {};
  std::string output;
  char buffer[4096];
  std::size_t read = 0;
  while ((read = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) output.append(buffer, read);
  return pclose(pipe.release()) == 0 ? output : std::string();
}

}  // namespace kesta::testing
