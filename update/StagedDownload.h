#pragma once

#include <QByteArray>
#include <QString>
#include <QFile>

#include <string>

#include "update/UpdateDigest.h"

namespace kesta {

class QuitGuard;

// A downloaded program on its way to taking the running program's place: a
// hidden temporary file ".kesta-update-<16 random hexadecimal digits>.part"
// beside the program (so the last step is a rename within one folder),
// hashed piece by piece as it is written. The file is removed when this
// object goes, unless it has taken the program's name (Release).

// Whether a file name is one of these temporary names, and no other.
bool IsStagedDownloadName(const QString& name);

// Removes the temporary files that earlier runs left beside program: a run
// that ended before it could, by a power cut or on a system without a guard.
// Only names IsStagedDownloadName knows go; every other file stays.
void RemoveStagedLeftOvers(const QString& program);

class StagedDownload {
public:
  // Creates the file beside program; a guard is told its name before it
  // exists. Throws kesta::Error with the system's reason when it cannot.
  explicit StagedDownload(const QString& program, QuitGuard* guard = nullptr);
  ~StagedDownload();
  StagedDownload(const StagedDownload&) = delete;
  StagedDownload& operator=(const StagedDownload&) = delete;

  // Writes a piece and adds it to the digest; false when the write failed,
  // and WriteError() says why in the system's words.
  bool Append(const QByteArray& piece);
  QString WriteError() const { return file_.errorString(); }
  // Flushes the file to disk, closes it and gives it the program's permissions,
  // so it can be started. The SHA-512 of everything appended, in hexadecimal.
  // Throws kesta::Error with the system's reason. Call once.
  std::string Finish();

  qint64 Size() const { return size_; }
  QString Path() const { return file_.fileName(); }
  // The file now carries the program's name: it must stay.
  void Release() { released_ = true; }

private:
  QString program_;
  // A plain file, not QTemporaryFile: that one keeps its descriptor open
  // after close(), and a file open for writing cannot be started.
  QFile file_;
  bool released_ = false;
  UpdateDigest digest_;
  qint64 size_ = 0;
};

}  // namespace kesta
