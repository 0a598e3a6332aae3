/*
 * Starts a decoder as a process of its own and talks to it over pipes, with a memory file for the
 * pictures. The constructor spawns it and keeps this side's ends; requests are written, then an
 * answer is awaited against a deadline, and its status byte decides between a value and an
 * exception. When a pipe ends, the child is reaped and its exit status becomes the exception. The
 * paths that end the child share pid_, reaped_ and status_, so it is reaped once. Pictures are
 * mapped after the answer, when the decoder has grown them.
 */
#include "media/DecoderProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/Error.h"
#include "core/Platform.h"
#include "media/DecoderFailure.h"
#include "media/DecoderProtocol.h"
#include "media/MediaDetector.h"

extern char** environ;

namespace kesta {
namespace fs = std::filesystem;
namespace {

// Beyond this the error text loses its oldest part, so a decoder that writes a lot costs little
// memory.
constexpr std::size_t kErrorTextBytes = 4096;

// A descriptor this process owns until it is closed.
struct Descriptor {
  int fd = -1;
  explicit Descriptor(int value = -1) : fd(value) {}
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  // Leaves -1 behind, so the destructor no longer closes the descriptor and the caller has to.
  int Release() {
    const int value = fd;
    fd = -1;
    return value;
  }
};

// The text comes from errno, so this belongs directly after the call that failed.
[[noreturn]] void Fail(const std::string& step) { throw Error(step + ": " + std::strerror(errno)); }

// A copy above the numbers the decoder's descriptors get, so the moves into
// place cannot overwrite one another.
int HighCopy(int fd) {
  // Takes the lowest free number from 10 up. The copy closes on exec, but the one dup2 makes from
  // it in the child stays open.
  const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 10);
  if (copy < 0) Fail("fcntl");
  return copy;
}

void MakePipe(Descriptor& read_end, Descriptor& write_end) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) Fail("pipe2");
  read_end.fd = HighCopy(ends[0]);
  write_end.fd = HighCopy(ends[1]);
  // Only the high copies are used from here on. A write end left open would keep the reader from
  // seeing the pipe's end.
  close(ends[0]);
  close(ends[1]);
}

// The environment, with the address sanitizer (in its builds) told to return
// no memory rather than end, to keep little freed memory aside, so the
// decoder's memory limit means about what it means without it, and not to
// look for leaks at the end, which needs what the confinement forbids.
std::vector<std::string> DecoderEnvironment() {
  std::vector<std::string> variables;
  std::string sanitizer = "ASAN_OPTIONS=";
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string text = *variable;
    if (text.rfind("ASAN_OPTIONS=", 0) == 0) {
      // Options already set stay in front of the ones added below: verbosity=1 becomes
      // verbosity=1:allocator_may_return_null=1 and so on, in a single variable.
      sanitizer = text + ":";
    } else {
      variables.push_back(text);
    }
  }
  variables.push_back(sanitizer + "allocator_may_return_null=1:quarantine_size_mb=16:detect_leaks=0");
  return variables;
}

// The pointers lead into texts, which must outlive them and stay unchanged; the null at the end is
// how posix_spawn finds where the list stops.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

std::vector<std::string> DecoderArguments(const DecoderLaunch& launch) {
  std::vector<std::string> arguments{launch.Program.string()};
  arguments.insert(arguments.end(), launch.Arguments.begin(), launch.Arguments.end());
  if (!launch.Confined) arguments.emplace_back("--unconfined");
  arguments.insert(arguments.end(), {"--memory-bytes", std::to_string(launch.Confinement.MemoryBytes), "--cpu-seconds",
                                     std::to_string(launch.Confinement.CpuSeconds), "--threads",
                                     std::to_string(launch.DecoderThreads)});
  return arguments;
}

// Ties both spawn objects to a scope, so they are destroyed as well when the constructor throws.
struct SpawnActions {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  SpawnActions() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnActions() {
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
  }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
};

// A process group of its own, so Ctrl+C stops the run after its frame rather
// than killing the decoder under it; every signal at its default and none
// blocked, whatever this thread holds back, so the processor limit's SIGXCPU
// ends it.
void SetSpawnAttributes(posix_spawnattr_t& attributes) {
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  // Group 0 makes the child the leader of a new group numbered by its own process id.
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  // posix_spawn ignores the three settings above unless their flags are set here.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
}

}  // namespace

DecoderProcess::DecoderProcess(const DecoderLaunch& launch) {
  Descriptor request_read, request_write, answer_read, answer_write, error_read, error_write;
  MakePipe(request_read, request_write);
  MakePipe(answer_read, answer_write);
  MakePipe(error_read, error_write);
  // A copy, so closing it at the end of the constructor leaves the caller's descriptor open.
  Descriptor movie(HighCopy(launch.MovieFd));
  const Descriptor created(memfd_create("kesta-pictures", MFD_CLOEXEC));
  if (created.fd < 0) Fail("memfd_create");
  Descriptor pictures(HighCopy(created.fd));

  SpawnActions spawn;
  // The child carries these out in the order they are added. The sources are at 10 or above and
  // the targets at 4 or below, so no move destroys a later one's source.
  posix_spawn_file_actions_adddup2(&spawn.actions, request_read.fd, kRequestsFd);
  posix_spawn_file_actions_adddup2(&spawn.actions, answer_write.fd, kAnswersFd);
  posix_spawn_file_actions_adddup2(&spawn.actions, error_write.fd, STDERR_FILENO);
  posix_spawn_file_actions_adddup2(&spawn.actions, movie.fd, kMovieFd);
  posix_spawn_file_actions_adddup2(&spawn.actions, pictures.fd, kPicturesFd);
  // Has to come last: it closes 5 and up, which includes the high copies the moves above read
  // from.
  posix_spawn_file_actions_addclosefrom_np(&spawn.actions, kPicturesFd + 1);
  SetSpawnAttributes(spawn.attributes);
  std::vector<std::string> arguments = DecoderArguments(launch);
  std::vector<std::string> environment = DecoderEnvironment();
  const std::vector<char*> argv = Pointers(arguments);
  const std::vector<char*> envp = Pointers(environment);
  // The path is used as it stands, without a search through PATH. The error is the return value,
  // not errno, hence strerror(spawned) below.
  const int spawned = posix_spawn(&pid_, argv[0], &spawn.actions, &spawn.attributes, argv.data(), envp.data());
  if (spawned != 0) {
    pid_ = -1;
    throw Error("the decoder " + launch.Program.string() + " cannot be started: " + std::strerror(spawned));
  }
  // This side's ends outlive the constructor; the child's ends close as it returns. Holding on to
  // answer_write would hide the decoder's end, since answers_ would never report a hang-up.
  requests_ = request_write.Release();
  answers_ = answer_read.Release();
  errors_ = error_read.Release();
  pictures_fd_ = pictures.Release();
  // DrainErrorText reads until nothing is left, which would block here while the decoder is alive
  // and silent.
  fcntl(errors_, F_SETFL, O_NONBLOCK);
}

DecoderProcess::~DecoderProcess() {
  // Comes before the closing below, because it still reads errors_ and may close requests_ itself,
  // leaving -1 there.
  Finish();
  if (pictures_ != nullptr) munmap(pictures_, mapped_bytes_);
  for (const int fd : {requests_, answers_, errors_, pictures_fd_}) {
    if (fd >= 0) close(fd);
  }
}

void DecoderProcess::End() {
  // Once reaped, the process id may belong to another process, so it must not be signalled again.
  if (pid_ < 0 || reaped_) return;
  kill(pid_, SIGKILL);
  // A signal to this thread can interrupt the wait; giving up then would leave the child unreaped.
  while (waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
  }
  reaped_ = true;
}

void DecoderProcess::EndRequests() {
  if (requests_ >= 0) close(requests_);
  // The -1 makes a second call, or the destructor, pass over the closed number, which may be in
  // use again by then.
  requests_ = -1;
}

void DecoderProcess::Finish() {
  if (pid_ >= 0 && !reaped_) {
    // Its requests end: it answers what it was sent, writes its trace and exits.
    EndRequests();
    // 200 turns of 1 ms give it about 0.2 s. The error pipe is emptied on each turn, so the
    // decoder cannot hang on a full pipe while it exits.
    for (int tries = 0; tries < 200 && !reaped_; ++tries) {
      DrainErrorText();
      if (waitpid(pid_, &status_, WNOHANG) == pid_) {
        reaped_ = true;
      } else {
        usleep(1000);
      }
    }
    End();
  }
  // Picks up what was written between the last turn and the exit.
  DrainErrorText();
  if (!error_text_.empty()) DebugTrace("decoder " + std::to_string(pid_) + ": " + error_text_, "DecoderProcess");
}

bool DecoderProcess::Send(const std::vector<std::uint8_t>& request) {
  // A decoder that is gone must not end this program with SIGPIPE: the
  // signal is held back for this thread and a pending one taken away.
  sigset_t pipe_signal, previous;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);
  const bool sent = WriteMessage(requests_, request);
  if (!sent) {
    // A zero timeout only collects a signal that is already pending. This must happen before the
    // old mask returns, or the signal would be delivered at that moment.
    const timespec no_wait{0, 0};
    while (sigtimedwait(&pipe_signal, nullptr, &no_wait) > 0) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return sent;
}

void DecoderProcess::Post(const std::vector<std::uint8_t>& request, std::int64_t time_limit) {
  if (!Send(request)) ThrowEnd(time_limit);
}

std::vector<std::uint8_t> DecoderProcess::Answer(std::chrono::steady_clock::time_point deadline,
                                                 std::int64_t time_limit) {
  return ValueOf(Receive(deadline, time_limit));
}

std::vector<std::uint8_t> DecoderProcess::ValueOf(std::vector<std::uint8_t> answer) {
  if (answer.empty()) throw DecoderCrashed();  // it sent garbage
  const std::uint8_t status = answer.front();
  if (status == kAnswerValue) {
    answer.erase(answer.begin());
    return answer;
  }
  if (status != kAnswerError && status != kAnswerGrabFailed) throw DecoderCrashed();
  // Behind the status byte stands the text with its length, as ErrorAnswer puts it; a text cut
  // short makes the reader throw Error.
  MessageReader reader(answer);
  reader.Take<std::uint8_t>();
  const auto text = reader.Take<std::string>();
  if (status == kAnswerGrabFailed) throw GrabFailed(text);
  throw Error(text);
}

void DecoderProcess::DrainErrorText() {
  char buffer[1024];
  while (true) {
    const ssize_t got = read(errors_, buffer, sizeof buffer);
    // Zero is the pipe's end, a negative result usually that nothing is waiting now; both stop the
    // loop.
    if (got <= 0) return;
    error_text_.append(buffer, static_cast<std::size_t>(got));
    // Drops from the front: 4000 bytes kept and 1000 new make 5000, so the first 904 go.
    if (error_text_.size() > kErrorTextBytes) error_text_.erase(0, error_text_.size() - kErrorTextBytes);
  }
}

std::vector<std::uint8_t> DecoderProcess::Receive(std::chrono::steady_clock::time_point deadline,
                                                  std::int64_t time_limit) {
  while (true) {
    pollfd watched[2] = {{answers_, POLLIN, 0}, {errors_, POLLIN, 0}};
    // The cast cuts off fractions, so 0.9 ms left counts as none.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      End();
      throw DecoderTookTooLong(time_limit);
    }
    // Waits a second at most per turn, which keeps the value within int for a distant deadline;
    // the time left is worked out anew on each turn.
    const int ready = poll(watched, 2, static_cast<int>(std::min<std::int64_t>(left.count(), 1000)));
    if (ready < 0 && errno != EINTR) Fail("poll");
    if (ready <= 0) continue;
    if ((watched[1].revents & POLLIN) != 0) DrainErrorText();
    // A hang-up counts as something to read: the read then finds the end and the code below goes
    // on to ThrowEnd.
    if ((watched[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
    if (std::optional<std::vector<std::uint8_t>> answer = ReadMessage(answers_)) return std::move(*answer);
    ThrowEnd(time_limit);
  }
}

void DecoderProcess::ThrowEnd(std::int64_t time_limit) {
  if (!reaped_) {
    // The answers ended: the process is ending, or left in a state it cannot answer from.
    for (int tries = 0; tries < 200 && !reaped_; ++tries) {
      const pid_t done = waitpid(pid_, &status_, WNOHANG);
      if (done == pid_) reaped_ = true;
      if (!reaped_) usleep(5000);
    }
    End();
  }
  DrainErrorText();
  if (WIFSIGNALED(status_)) {
    const int signal = WTERMSIG(status_);
    // The processor-time limit ends the decoder with SIGXCPU, which is reported like a missed
    // deadline.
    if (signal == SIGXCPU) throw DecoderTookTooLong(time_limit);
    // Not sent here (the deadline throws before): the kernel's memory killer.
    if (signal == SIGKILL) throw DecoderOutOfMemory();
    throw DecoderCrashed();
  }
  // Exit status 2 is taken as a failed start, and the reason is what the decoder wrote on its
  // standard error, drained above.
  if (WIFEXITED(status_) && WEXITSTATUS(status_) == 2) {
    std::string text = error_text_;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    throw Error("the decoder could not start: " + text);
  }
  throw DecoderCrashed();
}

void DecoderProcess::ReservePictures(std::uint64_t bytes) { wanted_bytes_ = std::max(wanted_bytes_, bytes); }

const std::uint8_t* DecoderProcess::Pictures(std::uint64_t bytes) {
  if (bytes <= mapped_bytes_) return pictures_;
  // The decoder grew them before it answered.
  struct stat status {};
  // Touching a mapped page beyond the file's end raises SIGBUS, so the real size is checked before
  // mapping.
  if (fstat(pictures_fd_, &status) != 0 || static_cast<std::uint64_t>(status.st_size) < bytes) {
    throw Error("a picture lies outside the shared pictures");
  }
  // Maps the whole file, not just bytes, so later pictures within it need no new mapping.
  const auto size = static_cast<std::uint64_t>(status.st_size);
  void* mapped = mmap(nullptr, size, PROT_READ, MAP_SHARED, pictures_fd_, 0);
  if (mapped == MAP_FAILED) throw DecoderOutOfMemory();
  // The old mapping goes only after the new one stands, so a failed mmap leaves it usable.
  // Pointers returned earlier are invalid from here on.
  if (pictures_ != nullptr) munmap(pictures_, mapped_bytes_);
  pictures_ = static_cast<std::uint8_t*>(mapped);
  mapped_bytes_ = size;
  return pictures_;
}

fs::path DecoderProgram() {
  // An empty variable counts as unset.
  if (const char* named = std::getenv("KESTA_DECODE_PROGRAM"); named != nullptr && named[0] != '\0') return named;
  std::error_code error;
  const fs::path running = fs::read_symlink("/proc/self/exe", error);
  if (!error) {
    const fs::path beside = running.parent_path() / "kesta-decode";
    if (fs::exists(beside, error)) return beside;
    const std::string build_tree = KESTA_BUILD_TREE;
    // The slash keeps neighbours out: with the tree /a/build, a program in /a/build2 does not
    // match.
    if (running.string().rfind(build_tree + "/", 0) == 0) return KESTA_BUILD_TREE_DECODER;
  }
  return fs::path(KESTA_INSTALL_BINDIR) / "kesta-decode";
}

}  // namespace kesta
