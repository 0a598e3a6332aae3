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

// The random part of a temporary name: a 32-bit number in base 36.
const QString kRandomPart = QStringLiteral("[0-9a-z]{1,7}");

}  // namespace

void RemoveStagedLeftOvers(const QString& program) {
  const QFileInfo info(program);
  const QRegularExpression name(QRegularExpression::anchoredPattern(
      QRegularExpression::escape(info.fileName()) + QStringLiteral("\\.") + kRandomPart + QStringLiteral("\\.new")));
  const QDir folder = info.dir();
  // System: a link whose target has gone is listed too.
  for (const QString& entry :
       folder.entryList({info.fileName() + QStringLiteral(".*.new")}, QDir::Files | QDir::Hidden | QDir::System)) {
    if (name.match(entry).hasMatch()) {
      QFile::remove(folder.filePath(entry));  // a link goes, never what it points to
    }
  }
}

StagedDownload::StagedDownload(const QString& program, QuitGuard* guard) : program_(program) {
  const QFileInfo info(program);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const QString suffix = QString::number(QRandomGenerator::global()->generate(), 36);
    file_.setFileName(info.dir().filePath(info.fileName() + QLatin1Char('.') + suffix + QStringLiteral(".new")));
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
