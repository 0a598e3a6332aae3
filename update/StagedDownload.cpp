#include "update/StagedDownload.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "core/Error.h"
#include "update/QuitGuard.h"

namespace kesta {
namespace {

std::filesystem::path FsPath(const QString& path) { return std::filesystem::path(path.toStdU16String()); }

[[noreturn]] void Fail(const QString& reason) { throw Error(reason.toStdString()); }

void SyncToDisk(QFile& file) {
  if (!file.flush()) {
    Fail(file.errorString());
  }
#ifdef _WIN32
  const bool synced = _commit(file.handle()) == 0;
#else
  const bool synced = ::fsync(file.handle()) == 0;
#endif
  if (!synced) {
    Fail(QString::fromStdString(std::error_code(errno, std::generic_category()).message()));
  }
}

// Names tried before the folder counts as unwritable.
constexpr int kNameAttempts = 16;

// A temporary name: this fixed prefix, 16 random hexadecimal digits and this
// suffix. No name a user gives a file looks like it by chance.
const QString kNamePrefix = QStringLiteral(".kesta-update-");
const QString kNameSuffix = QStringLiteral(".part");
constexpr int kRandomDigits = 16;

QString RandomName() {
  const quint64 random = QRandomGenerator::global()->generate64();
  return kNamePrefix + QStringLiteral("%1").arg(random, kRandomDigits, 16, QLatin1Char('0')) + kNameSuffix;
}

}  // namespace

bool IsStagedDownloadName(const QString& name) {
  static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
      QRegularExpression::escape(kNamePrefix) + QStringLiteral("[0-9a-f]{%1}").arg(kRandomDigits) +
      QRegularExpression::escape(kNameSuffix)));
  return pattern.match(name).hasMatch();
}

void RemoveStagedLeftOvers(const QString& program) {
  const QDir folder = QFileInfo(program).dir();
  // System: a link whose target has gone is listed too.
  for (const QString& entry : folder.entryList({kNamePrefix + QLatin1Char('*') + kNameSuffix},
                                               QDir::Files | QDir::Hidden | QDir::System)) {
    if (IsStagedDownloadName(entry)) {
      QFile::remove(folder.filePath(entry));  // a link goes, never what it points to
    }
  }
}

StagedDownload::StagedDownload(const QString& program, QuitGuard* guard) : program_(program) {
  const QFileInfo info(program);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    file_.setFileName(info.dir().filePath(RandomName()));
    if (guard != nullptr) {
      guard->WatchFile(file_.fileName());
    }
    // NewOnly: never an existing file, nor through a link.
    // Unbuffered: a failed write reports its own reason, not a later flush.
    if (file_.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
      return;
    }
    if (!file_.exists() && !QFileInfo(file_.fileName()).isSymLink()) {
      break;  // not a name taken: the folder refuses
    }
  }
  Fail(file_.errorString());
}

StagedDownload::~StagedDownload() {
  if (!released_) {
    file_.remove();  // closes it first
  }
}

bool StagedDownload::Append(const QByteArray& piece) {
  // A short write (the disk just filled up) is retried, so the write that
  // fails carries the system's reason.
  for (qint64 written = 0; written < piece.size();) {
    const qint64 count = file_.write(piece.constData() + written, piece.size() - written);
    if (count <= 0) {
      return false;
    }
    written += count;
  }
  digest_.Add({reinterpret_cast<const unsigned char*>(piece.constData()), static_cast<std::size_t>(piece.size())});
  size_ += piece.size();
  return true;
}

std::string StagedDownload::Finish() {
  SyncToDisk(file_);
  // Closed before it is started: a file open for writing cannot be run.
  file_.close();
  std::error_code error;
  std::filesystem::permissions(FsPath(file_.fileName()), std::filesystem::status(FsPath(program_)).permissions(),
                               error);
  if (error) {
    Fail(QString::fromStdString(error.message()));
  }
  return digest_.FinishHex();
}

}  // namespace kesta
