#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryFile>

#include <string>

#include "settings/UpdateDigest.h"

namespace kesta {

// A downloaded program on its way to taking the running program's place: a
// temporary file beside the program (so the last step is a rename within one
// folder), hashed piece by piece as it is written. The file is removed when
// this object goes, unless it has taken the program's name (Release).
class StagedDownload {
public:
  // Creates the file beside program. Throws kesta::Error naming the folder when it cannot.
  explicit StagedDownload(const QString& program);

  // Writes a piece and adds it to the digest; false when the write failed.
  bool Append(const QByteArray& piece);
  // Flushes the file to disk, closes it and gives it the program's permissions,
  // so it can be started. The SHA-512 of everything appended, in hexadecimal.
  // Throws kesta::Error. Call once.
  std::string Finish();

  qint64 Size() const { return size_; }
  QString Path() const { return file_.fileName(); }
  // The file now carries the program's name: it must stay.
  void Release() { file_.setAutoRemove(false); }

private:
  QString program_;
  QTemporaryFile file_;
  UpdateDigest digest_;
  qint64 size_ = 0;
};

}  // namespace kesta
