#pragma once

// What the update tests serve: publisher signatures made as kesta-sign-update
// makes them, and small shell programs that answer --version like kesta.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <csignal>
#include <span>
#include <string>

#include <sys/resource.h>

#include "update/BuildTarget.h"
#include "update/UpdateDigest.h"
#include "update/UpdateSignature.h"

namespace kesta::testing {

inline std::string Sha512Hex(const QByteArray& bytes) {
  UpdateDigest digest;
  digest.Add({reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<std::size_t>(bytes.size())});
  return digest.FinishHex();
}

inline QByteArray SignBytes(const UpdateKeyPair& key, const QString& version, const QString& name,
                            const QByteArray& bytes, std::string_view target = RunningBuildTarget()) {
  const UpdateFacts facts{version.toStdString(), name.toStdString(), std::string(target),
                          static_cast<std::uint64_t>(bytes.size()), Sha512Hex(bytes)};
  return QByteArray::fromStdString(SignUpdate(key.secret_key_hex, facts));
}

// A program that prints answer for --version and otherwise writes marker into
// the file "started" beside itself.
inline QByteArray FakeProgram(const QByteArray& answer, const QByteArray& marker) {
  return "#!/bin/sh\nif [ \"$1\" = --version ]; then echo " + answer + "; exit 0; fi\necho " + marker +
         " > \"$(dirname \"$0\")/started\"\n";
}

// While it lives, files of this process may grow to bytes only: writes
// beyond fail as they do on a full disk ("File too large").
class FileSizeLimit {
public:
  explicit FileSizeLimit(rlim_t bytes) : previous_handler_(std::signal(SIGXFSZ, SIG_IGN)) {
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limit = previous_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previous_handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
  rlimit previous_{};
  void (*previous_handler_)(int);
};

// A program whose --version run leaves a process running in the background
// and writes that process's id into pid_file; then it answers answer, or with
// an empty answer waits for ever.
inline QByteArray LingeringProgram(const QString& pid_file, const QByteArray& answer) {
  return "#!/bin/sh\nsleep 1000 &\necho $! > '" + pid_file.toUtf8() + "'\n" +
         (answer.isEmpty() ? QByteArray("wait\n") : "echo " + answer + "\n");
}

// The process id written into file; 0 while there is none.
inline qint64 ProcessIdIn(const QString& file) {
  QFile text(file);
  return text.open(QIODevice::ReadOnly) ? text.readAll().trimmed().toLongLong() : 0;
}

// Whether the process runs; one that has ended and waits to be reaped does not.
inline bool ProcessRunning(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) {
    return false;
  }
  const QByteArray text = stat.readAll();
  const qsizetype name_end = text.lastIndexOf(')');
  return name_end > 0 && text.mid(name_end + 2, 1) != "Z";
}

}  // namespace kesta::testing
