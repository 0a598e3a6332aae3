/*
 * Links the program to the desktop, the debug output, the user's folders and the process's memory
 * figure. The document opener and the trace sink are replaceable callbacks kept in globals under
 * one mutex; an empty one selects the built-in behaviour. Folder lookups read the environment and
 * the XDG configuration afresh on each call.
 */
#include "core/Platform.h"


#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>

#ifndef _WIN32
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace kesta {
namespace fs = std::filesystem;
namespace {

// Guards both g_opener and g_sink. It is not recursive, so it must not be held while a callback
// runs.
std::mutex g_mutex;
DocumentOpener g_opener;
DebugTraceSink g_sink;

#ifndef _WIN32
// Starts xdg-open with the path as its only argument, without a shell, and
// reaps it from a short-lived intermediate child so no zombie remains.
void OpenWithDesktop(const fs::path& file_name) {
  // Made before the fork, so the child only has to point at the finished text.
  const std::string path = file_name.string();
  pid_t child = fork();
  if (child == 0) {
    pid_t grandchild = 0;
    char program[] = "xdg-open";
    char* argv[] = {program, const_cast<char*>(path.c_str()), nullptr};
    const int result = posix_spawnp(&grandchild, "xdg-open", nullptr, nullptr, argv, environ);
    // _exit skips the exit handlers and stream flushing that belong to the parent process.
    _exit(result == 0 ? 0 : 1);
  }
  // Waits only for the intermediate child, which ends as soon as the spawn returns. The orphaned
  // xdg-open is then adopted and reaped by the system.
  if (child > 0) waitpid(child, nullptr, 0);
}
#endif

void DefaultTrace(const std::string& text) {
  if (std::getenv("KESTA_DEBUG") != nullptr) std::cerr << text << '\n';
}

fs::path HomeFolder() {
  const char* home = std::getenv("HOME");
  return home != nullptr ? fs::path(home) : fs::temp_directory_path();
}

// Reads XDG_<NAME>_DIR from the user's user-dirs.dirs, with $HOME expanded.
fs::path XdgUserDir(const std::string& name, const fs::path& fallback) {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const fs::path config_dir = (config != nullptr && *config != '\0') ? fs::path(config) : HomeFolder() / ".config";
  std::ifstream file(config_dir / "user-dirs.dirs");
  const std::string key = "XDG_" + name + "_DIR=";
  std::string line;
  while (std::getline(file, line)) {
    // A match at position 0 is required, so commented-out lines are passed over. If the file could
    // not be opened, the loop ends at once and the fallback is used.
    if (line.rfind(key, 0) != 0) continue;
    std::string value = line.substr(key.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    // The text "$HOME/Desktop" leaves "/Desktop" after five characters. relative_path drops the
    // leading slash; joining an absolute path would discard the home folder.
    if (value.rfind("$HOME", 0) == 0) return HomeFolder() / fs::path(value.substr(5)).relative_path();
    if (!value.empty() && value.front() == '/') return fs::path(value);
  }
  return fallback;
}

}  // namespace

void OpenDocument(const fs::path& file_name) {
  DocumentOpener opener;
  {
    // The callback is copied under the lock and called after its release, so an opener may itself
    // call SetDocumentOpener without deadlock.
    std::lock_guard lock(g_mutex);
    opener = g_opener;
  }
  if (opener) {
    opener(file_name);
    return;
  }
#ifndef _WIN32
  OpenWithDesktop(file_name);
#endif
}

DocumentOpener SetDocumentOpener(DocumentOpener opener) {
  std::lock_guard lock(g_mutex);
  // After the swap the parameter holds the previous opener, which goes back to the caller for
  // later restoring.
  std::swap(g_opener, opener);
  return opener;
}

void DebugTrace(std::string_view message, std::string_view sender_class) {
  std::string text = "Kesta.";
  if (!sender_class.empty()) {
    text += sender_class;
    text += '.';
  }
  text += message;
  DebugTraceSink sink;
  {
    // Same pattern as in OpenDocument: a slow sink does not block other threads, and a sink may
    // trace again.
    std::lock_guard lock(g_mutex);
    sink = g_sink;
  }
  if (sink) {
    sink(text);
  } else {
    DefaultTrace(text);
  }
}

DebugTraceSink SetDebugTraceSink(DebugTraceSink sink) {
  std::lock_guard lock(g_mutex);
  std::swap(g_sink, sink);
  return sink;
}

fs::path DesktopFolder() { return XdgUserDir("DESKTOP", HomeFolder() / "Desktop"); }

fs::path DocumentsFolder() { return XdgUserDir("DOCUMENTS", HomeFolder() / "Documents"); }

fs::path TempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  return (tmp != nullptr && *tmp != '\0') ? fs::path(tmp) : fs::path("/tmp");
}

std::int64_t ResidentMemoryBytes() {
#ifdef __linux__
  // The second field of statm counts the resident pages.
  std::ifstream statm("/proc/self/statm");
  std::int64_t pages = 0;
  std::int64_t resident = 0;
  // The first number is read just to reach the second. With 4096-byte pages, 1000 resident pages
  // give 4096000.
  if (statm >> pages >> resident) return resident * sysconf(_SC_PAGESIZE);
#endif
  return 0;
}

}  // namespace kesta
