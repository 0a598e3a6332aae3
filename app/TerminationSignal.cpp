/*
 * Carries SIGTERM into the event loop: WriteWakeUp puts a byte into the pipe, the notifier sees it
 * and Arrived emits Terminated. The pipe is file-wide because a signal handler is given no object.
 */
#include "app/TerminationSignal.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "core/Error.h"

namespace kesta {
namespace {

// Read end, write end; the handler may use only the write end.
int pipe_ends[2] = {-1, -1};
struct sigaction former_action {};

void WriteWakeUp(int /*signal*/) {
  // write() may change errno, which the interrupted code may be about to read.
  const int saved = errno;
  const char byte = 1;
  // Full pipe: a wake-up is pending anyway.
  [[maybe_unused]] const ssize_t written = ::write(pipe_ends[1], &byte, 1);
  errno = saved;
}

}  // namespace

TTerminationSignal::TTerminationSignal(QObject* parent) : QObject(parent) {
  // Non-blocking at both ends: the handler never waits on a full pipe, and the loop in Arrived
  // ends once the pipe is empty.
  if (::pipe2(pipe_ends, O_CLOEXEC | O_NONBLOCK) != 0) throw Error("Cannot make the pipe for SIGTERM");
  notifier_ = new QSocketNotifier(pipe_ends[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &TTerminationSignal::Arrived);
  struct sigaction action {};
  action.sa_handler = WriteWakeUp;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, &former_action);
}

TTerminationSignal::~TTerminationSignal() {
  // Before the pipe closes, so that a late SIGTERM can't write to a closed descriptor.
  sigaction(SIGTERM, &former_action, nullptr);
  delete notifier_;
  for (int& end : pipe_ends) {
    ::close(end);
    end = -1;
  }
}

void TTerminationSignal::Arrived() {
  char bytes[16];
  // Empties the pipe, or the notifier would fire again; three signals waiting together give one
  // Terminated.
  while (::read(pipe_ends[0], bytes, sizeof bytes) > 0) {
  }
  emit Terminated();
}

}  // namespace kesta
