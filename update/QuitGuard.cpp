#include "update/QuitGuard.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

#include "core/Platform.h"

namespace kesta {
namespace {

enum Kind : qint64 { kGoodbye = 0, kGroup = 1, kFile = 2 };

// What the helper is told; a kFile message is followed by value bytes of the path.
struct Message {
  qint64 kind;
  qint64 value;
};

constexpr qint64 kMaxPathBytes = 4095;

#ifdef Q_OS_UNIX
// The helper's whole life. It was forked from a process with threads, so it
// makes only async-signal-safe calls and never returns.
// Reads exactly size bytes; false at the end of the connection.
bool ReadWhole(int from, void* into, qint64 size) {
  auto* bytes = static_cast<char*>(into);
  while (size > 0) {
    const ssize_t count = ::read(from, bytes, static_cast<size_t>(size));
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count <= 0) {
      return false;
    }
    bytes += count;
    size -= count;
  }
  return true;
}

// The helper's whole life. It was forked from a process with threads, so it
// makes only async-signal-safe calls and never returns.
[[noreturn]] void RunHelper(int messages) {
  // Its own group: Ctrl+C in a terminal ends the program, not its helper.
  ::setpgid(0, 0);
  // Nothing of the program stays open in the helper (connections, the other end).
  const auto first_after = static_cast<unsigned>(messages) + 1;
  const bool closed = (messages <= 3 || ::close_range(3, first_after - 2, 0) == 0) &&
                      ::close_range(first_after, ~0U, 0) == 0;
  if (!closed) {
    for (int fd = 3; fd < 1024; ++fd) {
      if (fd != messages) {
        ::close(fd);
      }
    }
  }
  pid_t group = 0;
  char file[kMaxPathBytes + 1] = {};
  Message message;
  while (ReadWhole(messages, &message, sizeof message)) {
    if (message.kind == kGoodbye) {
      ::_exit(0);
    }
    if (message.kind == kGroup) {
      group = static_cast<pid_t>(message.value);
    } else if (message.kind == kFile && message.value >= 0 && message.value <= kMaxPathBytes) {
      if (!ReadWhole(messages, file, message.value)) {
        file[0] = '\0';  // cut off: not a path to act on
        break;
      }
      file[message.value] = '\0';
    }
  }
  // The program ended without a goodbye.
  if (group > 0) {
    ::kill(-group, SIGKILL);
  }
  if (file[0] != '\0') {
    ::unlink(file);
  }
  ::_exit(0);
}
#endif

}  // namespace

QuitGuard::QuitGuard() {
#ifdef Q_OS_UNIX
  int ends[2];
  // Close-on-exec: a program started later (the trial run) must not hold the
  // connection open, or the helper would never see it close. A socket pair,
  // not a pipe, so a message after the helper has gone raises no SIGPIPE.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    DebugTrace("The update's quit guard could not be set up", "QuitGuard");
    return;
  }
  const pid_t helper = ::fork();
  if (helper == 0) {
    RunHelper(ends[0]);
  }
  ::close(ends[0]);
  if (helper < 0) {
    ::close(ends[1]);
    DebugTrace("The update's quit guard could not be started", "QuitGuard");
    return;
  }
  connection_ = ends[1];
  helper_ = helper;
#endif
}

QuitGuard::~QuitGuard() {
#ifdef Q_OS_UNIX
  if (connection_ < 0) {
    return;
  }
  Tell(kGoodbye, 0);
  ::close(connection_);
  while (::waitpid(static_cast<pid_t>(helper_), nullptr, 0) < 0 && errno == EINTR) {
  }
#endif
}

void QuitGuard::WatchFile(const QString& path) {
  const QByteArray bytes = QFile::encodeName(path);
  if (bytes.size() <= kMaxPathBytes) {
    Tell(kFile, bytes.size(), bytes);
  }
}

void QuitGuard::LeadGroupInChild() const {
#ifdef Q_OS_UNIX
  ::setpgid(0, 0);
  Tell(kGroup, ::getpid());
#endif
}

void QuitGuard::Tell(qint64 kind, qint64 value, const QByteArray& text) const {
#ifdef Q_OS_UNIX
  if (connection_ < 0) {
    return;
  }
  // One send per message, so messages from this process and from a child
  // between fork and exec never interleave.
  char buffer[sizeof(Message) + kMaxPathBytes];
  const Message message{kind, value};
  std::memcpy(buffer, &message, sizeof message);
  std::memcpy(buffer + sizeof message, text.constData(), static_cast<size_t>(text.size()));
  [[maybe_unused]] const ssize_t sent =
      ::send(connection_, buffer, sizeof message + static_cast<size_t>(text.size()), MSG_NOSIGNAL);
#else
  Q_UNUSED(kind);
  Q_UNUSED(value);
  Q_UNUSED(text);
#endif
}

}  // namespace kesta
