/*
 * Runs xmllint through the shell and turns its exit status or its printed text into a result. Both
 * public functions quote their arguments with Quoted and share Run.
 */
#include "XmlCheck.h"

#include <cstdio>
#include <memory>

namespace kesta {
namespace {

// Within single quotes the shell expands nothing. A quote inside the text closes the string, adds
// an escaped quote and opens it again.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs a command and returns its exit status and everything it printed.
int Run(const std::string& command, std::string& output) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>&1").c_str(), "r"), pclose);
  // -1 is not 0, so a command that could not be started counts as not well-formed, with empty
  // output.
  if (!pipe) return -1;
  char buffer[4096];
  std::size_t read = 0;
  while ((read = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) output.append(buffer, read);
  // Releasing the pipe first means it is closed once, here, where the exit status can be returned.
  return pclose(pipe.release());
}

}  // namespace

XmlCheckResult ParseXmlWithXmllint(const std::filesystem::path& file) {
  XmlCheckResult result;
  result.WellFormed = Run("xmllint --noout " + Quoted(file.string()), result.Output) == 0;
  return result;
}

std::string XpathValue(const std::filesystem::path& file, const std::string& expression) {
  std::string output;
  Run("xmllint --xpath " + Quoted(expression) + " " + Quoted(file.string()), output);
  if (!output.empty() && output.back() == '\n') output.pop_back();
  return output;
}

}  // namespace kesta
