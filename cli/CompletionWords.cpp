/*
 * Describes the command line as plain text by reading the CLI11 option objects themselves.
 * CompletionWords walks the app's options, KindAndWords classifies each one, and MovieExtensions
 * fills the closing line, so an option registered with the parser gets its line without an edit
 * here.
 */
#include "cli/CompletionWords.h"

#include <CLI/CLI.hpp>

#include "cli/ListOptions.h"
#include "core/SettingKeys.h"
#include "media/SupportedFiles.h"

namespace kesta {
namespace {

// The kind and the words of one option, as the bash completion reads them.
std::string KindAndWords(const CLI::Option& option) {
  const std::string name = option.get_name();
  // Tested first: an option that needs no value is a flag whatever its name or type.
  if (option.get_expected_min() == 0) return "flag";
  for (const ListOption& list : kListOptions) {
    if (list.Option != name) continue;
    std::string line = "words";
    for (const std::string& word : OfferedWords(list)) line += " " + word;
    return line;
  }
  if (name == "--set") {
    std::string line = "words";
    for (const SettingKey& key : SettingKeys()) line += " " + std::string(key.Key) + "=";
    return line;
  }
  if (name == "--size") return "words movie";
  if (option.get_type_name() == "FILE") return "file";
  if (option.get_type_name() == "DIR") return "dir";
  return "value";
}

// "avi mov ..." from the "*.avi;*.mov;..." patterns.
std::string MovieExtensions() {
  std::string extensions;
  for (const char c : SupportedExtensions) {
    if (c == '*' || c == '.') continue;
    extensions += c == ';' ? ' ' : c;
  }
  return extensions;
}

}  // namespace

std::string CompletionWords(const CLI::App& app) {
  std::string text;
  for (const CLI::Option* option : app.get_options()) {
    // CLI11 hides an option by giving it an empty group.
    if (option->get_positional() || option->get_group().empty()) continue;
    const std::string kind = KindAndWords(*option);
    // CLI11 returns names without dashes, so they are put back; an option with a short and a long
    // name gets two lines.
    for (const std::string& name : option->get_snames()) text += "-" + name + " " + kind + "\n";
    for (const std::string& name : option->get_lnames()) text += "--" + name + " " + kind + "\n";
  }
  return text + "FILE movie " + MovieExtensions() + "\n";
}

}  // namespace kesta
