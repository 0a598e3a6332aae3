#include "update/StagedDownload.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "core/Error.h"

namespace kesta {
namespace {

std::filesystem::path FsPath(const QString& path) { return std::filesystem::path(path.toStdU16String()); }

bool SyncToDisk(QFile& file) {
  if (!file.flush()) {
    return false;
  }
#ifdef _WIN32
  return _commit(file.handle()) == 0;
#else
  return ::fsync(file.handle()) == 0;
#endif
}

[[noreturn]] void Fail(const QString& message) { throw Error(message.toStdString()); }

// Names tried before the folder counts as unwritable.
constexpr int kNameAttempts = 16;

}  // namespace

StagedDownload::StagedDownload(const QString& program) : program_(program) {
  const QFileInfo info(program);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const QString suffix = QString::number(QRandomGenerator::global()->generate(), 36);
    file_.setFileName(info.dir().filePath(info.fileName() + QLatin1Char('.') + suffix + QStringLiteral(".new")));
    // NewOnly: never an existing file, nor through a link.
    if (file_.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
      return;
    }
    if (!file_.exists() && !QFileInfo(file_.fileName()).isSymLink()) {
      break;  // not a name taken: the folder refuses
    }
  }
  Fail(QStringLiteral("The new program could not be written beside ") + program + QStringLiteral(": ") +
       file_.errorString());
}

StagedDownload::~StagedDownload() {
  if (!released_) {
    file_.remove();  // closes it first
  }
}

bool StagedDownload::Append(const QByteArray& piece) {
  if (file_.write(piece) != piece.size()) {
    return false;
  }
  digest_.Add({reinterpret_cast<const unsigned char*>(piece.constData()), static_cast<std::size_t>(piece.size())});
  size_ += piece.size();
  return true;
}

std::string StagedDownload::Finish() {
  if (!SyncToDisk(file_)) {
    Fail(QStringLiteral("The new program could not be written to ") + file_.fileName() + QStringLiteral(": ") +
         file_.errorString());
  }
  // Closed before it is started: a file open for writing cannot be run.
  file_.close();
  std::error_code error;
  std::filesystem::permissions(FsPath(file_.fileName()), std::filesystem::status(FsPath(program_)).permissions(),
                               error);
  if (error) {
    Fail(QStringLiteral("The new program could not be given the permissions of ") + program_ + QStringLiteral(": ") +
         QString::fromStdString(error.message()));
  }
  return digest_.FinishHex();
}

}  // namespace kesta
