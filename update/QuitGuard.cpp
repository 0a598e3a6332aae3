#include "update/QuitGuard.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#endif

#ifdef Q_OS_WIN
#include <windows.h>

#include <memory>
#include <vector>
#endif

#include "core/Platform.h"

namespace kesta {
namespace {

#ifdef Q_OS_UNIX
// The helper: a shell reading lines "group <id>", "file <path>" and "bye"
// from the connection on its standard input. At the end of its input
// without a "bye", the program has ended first: it ends the group and
// removes the file.
constexpr const char* kHelperScript = R"(group=
file=
while IFS= read -r line; do
  case $line in
    "group "*) group=${line#group } ;;
    "file "*) file=${line#file } ;;
    bye) exit 0 ;;
  esac
done
[ -n "$group" ] && kill -9 "-$group" 2>/dev/null
[ -n "$file" ] && rm -f -- "$file"
exit 0
)";

// Sends one message whole; a message after the helper has gone raises no SIGPIPE.
void Send(int connection, const char* text, size_t size) {
  if (connection >= 0) {
    [[maybe_unused]] const ssize_t sent = ::send(connection, text, size, MSG_NOSIGNAL);
  }
}
#endif

#ifdef Q_OS_WIN
// The extended start-up information that creates a process inside a job; it
// must live until the process is created.
struct JobStart {
  STARTUPINFOEXW info{};
  std::vector<char> attributes;  // the attribute list, of the size Windows asks for
  HANDLE job = nullptr;
  bool ready = false;

  ~JobStart() {
    if (ready) DeleteProcThreadAttributeList(List());
  }
  LPPROC_THREAD_ATTRIBUTE_LIST List() { return reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data()); }
};
#endif

}  // namespace

QuitGuard::QuitGuard() {
#ifdef Q_OS_WIN
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (job == nullptr || !SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
    if (job != nullptr) CloseHandle(job);
    DebugTrace("The update's quit guard could not be set up", "QuitGuard");
    return;
  }
  job_ = job;
#endif
#ifdef Q_OS_UNIX
  int ends[2];
  // Close-on-exec: a program started later (the trial run) must not hold the
  // connection open, or the helper would never see it close.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    DebugTrace("The update's quit guard could not be set up", "QuitGuard");
    return;
  }
  const pid_t helper = ::fork();
  if (helper == 0) {
    // Forked from a process with threads: only async-signal-safe calls up to exec.
    // Its own group, so Ctrl+C in a terminal ends the program, not its helper.
    ::setpgid(0, 0);
    if (::dup2(ends[0], STDIN_FILENO) < 0) {
      ::_exit(127);
    }
    ::close_range(3, ~0U, 0);  // nothing of the program stays open in the helper
    ::execl("/bin/sh", "sh", "-c", kHelperScript, "kesta-update-guard", static_cast<char*>(nullptr));
    ::_exit(127);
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
#ifdef Q_OS_WIN
  if (job_ != nullptr) CloseHandle(static_cast<HANDLE>(job_));  // ends what is still running in the job
#endif
#ifdef Q_OS_UNIX
  if (connection_ < 0) {
    return;
  }
  Send(connection_, "bye\n", 4);
  ::close(connection_);
  while (::waitpid(static_cast<pid_t>(helper_), nullptr, 0) < 0 && errno == EINTR) {
  }
#endif
}

void QuitGuard::WatchFile(const QString& path) {
#ifdef Q_OS_UNIX
  const QByteArray bytes = QFile::encodeName(path);
  if (bytes.contains('\n')) {
    DebugTrace("The update's quit guard cannot watch a path with a line break", "QuitGuard");
    return;
  }
  const QByteArray message = "file " + bytes + "\n";
  Send(connection_, message.constData(), static_cast<size_t>(message.size()));
#else
  Q_UNUSED(path);
#endif
}

void QuitGuard::LeadGroupInChild() const {
#ifdef Q_OS_UNIX
  ::setpgid(0, 0);
  // "group <id>\n", written without the allocating formatters.
  char message[32] = "group ";
  char digits[20];
  int count = 0;
  for (auto id = static_cast<unsigned long>(::getpid()); id > 0 || count == 0; id /= 10) {
    digits[count++] = static_cast<char>('0' + id % 10);
  }
  size_t size = 6;
  while (count > 0) {
    message[size++] = digits[--count];
  }
  message[size++] = '\n';
  Send(connection_, message, size);
#endif
}

void QuitGuard::StartInJob(QProcess& process) const {
#ifdef Q_OS_WIN
  if (job_ == nullptr) return;
  auto start = std::make_shared<JobStart>();
  start->job = static_cast<HANDLE>(job_);
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  start->attributes.resize(size);
  if (!InitializeProcThreadAttributeList(start->List(), 1, 0, &size)) {
    DebugTrace("The update's trial run could not be placed in a job", "QuitGuard");
    return;
  }
  start->ready = true;
  if (!UpdateProcThreadAttribute(start->List(), 0, PROC_THREAD_ATTRIBUTE_JOB_LIST, &start->job, sizeof(HANDLE),
                                 nullptr, nullptr)) {
    DebugTrace("The update's trial run could not be placed in a job", "QuitGuard");
    return;
  }
  process.setCreateProcessArgumentsModifier([start](QProcess::CreateProcessArguments* arguments) {
    start->info.StartupInfo = *arguments->startupInfo;
    start->info.StartupInfo.cb = sizeof(STARTUPINFOEXW);
    start->info.lpAttributeList = start->List();
    arguments->startupInfo = &start->info.StartupInfo;
    arguments->flags |= EXTENDED_STARTUPINFO_PRESENT;
  });
#else
  Q_UNUSED(process);
#endif
}

}  // namespace kesta
