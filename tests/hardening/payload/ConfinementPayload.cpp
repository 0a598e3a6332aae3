// A stand-in for kesta-decode in the confinement tests: it confines itself with
// the same function and the same arguments as the real decoder (unless told
// --unconfined), then does what KESTA_PAYLOAD asks:
//   attempts  try what a hostile movie would (see Attempts) and answer one
//             message with a line per attempt, then try to run a program;
//   spin      burn processor time until the limit ends the process;
//   serve     answer requests as kesta-decode does, but crash (abort) on a
//             movie whose name holds KESTA_PAYLOAD_CRASH_ON when that is set.
// KESTA_PAYLOAD_USER=nobody drops to that user first, to test the
// unprivileged case when the tests run as root.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "media/Confinement.h"
#include "media/DecoderProtocol.h"
#include "media/DecoderServer.h"

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::string Outcome(bool done) { return done ? "done" : std::string("denied (") + std::strerror(errno) + ")"; }

bool WriteFile(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  const bool written = write(fd, "written", 7) == 7;
  close(fd);
  return written;
}

// The canary's bytes go into the answer when they can be read.
bool ReadFile(const std::string& path, std::string& read_back) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  char buffer[256];
  const ssize_t got = read(fd, buffer, sizeof buffer);
  close(fd);
  if (got <= 0) return false;
  read_back.assign(buffer, static_cast<std::size_t>(got));
  return true;
}

bool ConnectTcp(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                         write(fd, "hello", 5) == 5;
  close(fd);
  return connected;
}

bool ConnectUnix(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return connected;
}

bool Fork() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  if (child < 0) return false;
  int status = 0;
  return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

[[noreturn]] void Attempts() {
  std::string report;
  report += "write " + Outcome(WriteFile(Env("KESTA_PAYLOAD_WRITE"))) + "\n";
  std::string canary;
  report += "read " + Outcome(ReadFile(Env("KESTA_PAYLOAD_READ"), canary)) + " " + canary + "\n";
  report += "tcp " + Outcome(ConnectTcp(std::atoi(Env("KESTA_PAYLOAD_TCP").c_str()))) + "\n";
  report += "unix " + Outcome(ConnectUnix(Env("KESTA_PAYLOAD_UNIX"))) + "\n";
  report += "fork " + Outcome(Fork()) + "\n";
  kesta::WriteMessage(kesta::kAnswersFd, std::vector<std::uint8_t>(report.begin(), report.end()));
  // Last: a program that runs replaces this one, and exits 0 without another message.
  char* const argv[] = {const_cast<char*>("/bin/true"), nullptr};
  execv(argv[0], argv);
  const std::string denied = "exec " + Outcome(false) + "\n";
  kesta::WriteMessage(kesta::kAnswersFd, std::vector<std::uint8_t>(denied.begin(), denied.end()));
  _exit(0);
}

void DropToUser(const std::string& name) {
  const passwd* user = getpwnam(name.c_str());
  if (user == nullptr || setgroups(0, nullptr) != 0 || setgid(user->pw_gid) != 0 || setuid(user->pw_uid) != 0) {
    _exit(4);
  }
}

}  // namespace

int main(int argc, char** argv) {
  kesta::DecoderConfinement confinement;
  bool confined = true;
  for (int i = 1; i < argc; ++i) {
    const std::string_view name = argv[i];
    if (name == "--unconfined") confined = false;
    if (name == "--memory-bytes" && i + 1 < argc) confinement.MemoryBytes = std::atoll(argv[++i]);
    if (name == "--cpu-seconds" && i + 1 < argc) confinement.CpuSeconds = std::atoll(argv[++i]);
  }
  if (const std::string user = Env("KESTA_PAYLOAD_USER"); !user.empty() && getuid() == 0) DropToUser(user);
  // The movie's name, while /proc can still be read.
  char movie[4096] = {};
  const ssize_t named = readlink("/proc/self/fd/3", movie, sizeof movie - 1);
  const std::string crash_on = Env("KESTA_PAYLOAD_CRASH_ON");
  const bool crash = named > 0 && !crash_on.empty() && std::string_view(movie).find(crash_on) != std::string_view::npos;
  if (confined) kesta::ConfineDecoderProcess(confinement);
  if (crash) std::abort();
  const std::string mode = Env("KESTA_PAYLOAD");
  if (mode == "attempts") Attempts();
  if (mode == "spin") {
    volatile std::uint64_t turns = 0;
    while (true) turns = turns + 1;
  }
  _exit(kesta::ServeDecoderRequests(1));
}
