#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "update/HttpClient.h"
#include "update/VersionFile.h"

namespace kesta {

// One update check: fetches lastversion.txt below the base address, reads it
// and compares its version with the running one. Each check ends with exactly
// one of CheckFailed, InvalidUpdateFile, UpToDate, UpdateAvailable or Cancelled.
class UpdateChecker : public QObject {
  Q_OBJECT

public:
  explicit UpdateChecker(HttpClient& http, QObject* parent = nullptr);

  // Does nothing while a check runs: that one reports.
  void CheckForUpdates(const QUrl& base, const QString& current_version);
  // Ends a running check and closes its connection; Cancelled follows.
  void Cancel();
  bool Busy() const { return busy_; }

  // What the last file read offered, and the release notes of the files read so far.
  const VersionFileFields& Fields() const { return fields_; }

signals:
  void CheckFailed(const QString& reason);
  void InvalidUpdateFile();
  // The file just read ended a RELEASENOTES block; emitted before the outcome.
  void ReleaseNotesRead(const QStringList& notes);
  void UpToDate(const QString& latest_version);
  // latest_version is offered to the running version (IsOfferedUpdate).
  void UpdateAvailable(const QString& latest_version, const QString& update_file_name);
  void Cancelled();

private:
  void Read(const QByteArray& body, const QString& current_version);

  HttpClient& http_;
  VersionFileFields fields_;
  HttpClient::Transfer transfer_;
  bool busy_ = false;
  bool cancelled_ = false;
};

}  // namespace kesta
