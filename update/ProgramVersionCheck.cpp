/*
 * Runs a program with --version under a time limit and judges what it prints. A failed start, the
 * timer and the end of the process can each settle the check; all go through one deliver closure,
 * whose shared flag lets only the first count. It ends the process group before calling done. The
 * closures outlive StartVersionCheck, so they hold their common state through shared pointers.
 */
#include "update/ProgramVersionCheck.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTimer>

#include <memory>

#ifdef Q_OS_UNIX
#include <signal.h>
#include <unistd.h>
#endif

#include "update/QuitGuard.h"
#include "update/UpdateSignature.h"

namespace kesta {
namespace {

// More than any version answer needs; the rest is not read.
constexpr qint64 kOutputLimit = 4096;

// Ends the process group that the program of that id leads. The group
// outlives the program while anything it started runs.
void EndProcessGroup(qint64 group) {
#ifdef Q_OS_UNIX
  // A process that is not running has id 0, and kill with 0 would signal this program's own group.
  if (group > 0) {
    ::kill(-static_cast<pid_t>(group), SIGKILL);
  }
#else
  Q_UNUSED(group);
#endif
}

}  // namespace

// Does not call done itself: the kill makes finished arrive with a crash exit, and that handler
// delivers the failure.
void StopVersionCheck(QProcess* check) {
  if (check != nullptr && check->state() != QProcess::NotRunning) {
    EndProcessGroup(check->processId());
    check->kill();
  }
}

// "Kesta 2.4.1\r\nmore" gives "2.4.1": splitting on white space also drops the carriage return.
QString AnsweredVersion(const QByteArray& output) {
  const QString first_line = QString::fromUtf8(output).section(QLatin1Char('\n'), 0, 0);
  const QStringList words = first_line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
  return words.isEmpty() ? QString() : words.last();
}

QPointer<QProcess> StartVersionCheck(const QString& program, QObject* context, VersionCheckDone done,
                                     int time_limit_ms, const QuitGuard* guard) {
  auto* process = new QProcess(context);
  auto delivered = std::make_shared<bool>(false);
  // Kept apart from the process, whose processId is 0 again once it has ended, when the group may
  // still have members.
  auto group = std::make_shared<qint64>(0);
  auto deliver = [process, delivered, group, done](const QString& failure) {
    if (*delivered) {
      return;
    }
    *delivered = true;
    EndProcessGroup(*group);  // also whatever the program left running
    process->kill();
    // Deferred, because deliver runs inside a signal of this process or of its child timer.
    process->deleteLater();
    done(failure);
  };
  process->setProgram(program);
  process->setArguments({QStringLiteral("--version")});
  process->setStandardInputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  // Read as it comes, so a program that writes without end holds no memory.
  auto output = std::make_shared<QByteArray>();
  // With 4000 bytes held, a read of 500 keeps 96. After that nothing is kept, but the pipe is
  // still drained, so the program does not block on it.
  auto take_output = [process, output] {
    output->append(process->readAllStandardOutput().left(kOutputLimit - output->size()));
  };
  QObject::connect(process, &QProcess::readyReadStandardOutput, process, take_output);
  auto* timer = new QTimer(process);
  timer->setSingleShot(true);
  QObject::connect(timer, &QTimer::timeout, process, [deliver, time_limit_ms] {
    deliver(QStringLiteral("The new program did not answer --version within %1 ms").arg(time_limit_ms));
  });
  QObject::connect(process, &QProcess::errorOccurred, process, [process, deliver](QProcess::ProcessError error) {
    // A failed start brings no finished signal, so it is reported here; a crash does bring one and
    // is left to that handler.
    if (error == QProcess::FailedToStart) {
      deliver(QStringLiteral("The new program could not be started: ") + process->errorString());
    }
  });
  QObject::connect(process, &QProcess::finished, process,
                   [output, take_output, deliver](int exit_code, QProcess::ExitStatus status) {
                     // Picks up output that arrived with the exit, before the answer is judged.
                     take_output();
                     if (status != QProcess::NormalExit || exit_code != 0) {
                       deliver(QStringLiteral("The new program's --version ended with exit code %1").arg(exit_code));
                       return;
                     }
                     const QString answered = AnsweredVersion(*output);
                     if (!IsValidUpdateVersion(answered.toStdString())) {
                       deliver(QStringLiteral("The new program did not answer a version: \"%1\"").arg(answered));
                       return;
                     }
                     deliver(QString());
                   });
#ifdef Q_OS_WIN
  if (guard != nullptr) guard->StartInJob(*process);
#endif
#ifdef Q_OS_UNIX
  // Runs in the child between fork and exec. The group takes the child's own id, which is what
  // lets EndProcessGroup reach it through processId.
  process->setChildProcessModifier([guard] {
    if (guard != nullptr) {
      guard->LeadGroupInChild();
    } else {
      ::setpgid(0, 0);
    }
  });
#endif
  process->start();
  *group = process->processId();
  timer->start(time_limit_ms);
  return process;
}

}  // namespace kesta
