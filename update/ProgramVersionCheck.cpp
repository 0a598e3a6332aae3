#include "update/ProgramVersionCheck.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTimer>

#include <memory>

#include "update/UpdateSignature.h"

namespace kesta {
namespace {

// More than any version answer needs; the rest is not read.
constexpr qint64 kOutputLimit = 4096;

}  // namespace

QString AnsweredVersion(const QByteArray& output) {
  const QString first_line = QString::fromUtf8(output).section(QLatin1Char('\n'), 0, 0);
  const QStringList words = first_line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
  return words.isEmpty() ? QString() : words.last();
}

QPointer<QProcess> StartVersionCheck(const QString& program, QObject* context, VersionCheckDone done,
                                     int time_limit_ms) {
  auto* process = new QProcess(context);
  auto delivered = std::make_shared<bool>(false);
  auto deliver = [process, delivered, done](const QString& failure) {
    if (*delivered) {
      return;
    }
    *delivered = true;
    process->deleteLater();
    done(failure);
  };
  process->setProgram(program);
  process->setArguments({QStringLiteral("--version")});
  process->setStandardInputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  // Read as it comes, so a program that writes without end holds no memory.
  auto output = std::make_shared<QByteArray>();
  auto take_output = [process, output] {
    output->append(process->readAllStandardOutput().left(kOutputLimit - output->size()));
  };
  QObject::connect(process, &QProcess::readyReadStandardOutput, process, take_output);
  auto* timer = new QTimer(process);
  timer->setSingleShot(true);
  QObject::connect(timer, &QTimer::timeout, process, [process, deliver, time_limit_ms] {
    process->kill();
    deliver(QStringLiteral("The new program did not answer --version within %1 ms").arg(time_limit_ms));
  });
  QObject::connect(process, &QProcess::errorOccurred, process, [process, deliver](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) {
      deliver(QStringLiteral("The new program could not be started: ") + process->errorString());
    }
  });
  QObject::connect(process, &QProcess::finished, process,
                   [output, take_output, deliver](int exit_code, QProcess::ExitStatus status) {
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
  process->start();
  timer->start(time_limit_ms);
  return process;
}

}  // namespace kesta
