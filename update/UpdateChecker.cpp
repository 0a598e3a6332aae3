/*
 * Runs one update check at a time. CheckForUpdates starts the transfer, and its callback ends the
 * busy state and then either reports a failure or cancellation or hands the body to Read, which
 * picks the outcome signal.
 */
#include "update/UpdateChecker.h"

#include "update/HttpClient.h"
#include "update/UpdateServer.h"
#include "update/VersionCompare.h"

namespace kesta {

UpdateChecker::UpdateChecker(HttpClient& http, QObject* parent) : QObject(parent), http_(http) {}

void UpdateChecker::CheckForUpdates(const QUrl& base, const QString& current_version) {
  if (Busy()) {
    return;
  }
  cancelled_ = false;
  busy_ = true;
  transfer_ = http_.Get(VersionFileUrl(base), kVersionFileLimits, this,
                        [this, current_version](const HttpResult& result) {
                          // Reset before a signal is emitted, so a slot connected to it can start
                          // the next check directly.
                          busy_ = false;
                          transfer_.clear();
                          if (cancelled_) {
                            emit Cancelled();
                          } else if (result.ok) {
                            Read(result.body, current_version);
                          } else {
                            emit CheckFailed(result.error);
                          }
                        });
}

void UpdateChecker::Cancel() {
  if (!Busy()) {
    return;
  }
  // Set before the abort, so the callback reports Cancelled whatever result the transfer ends
  // with.
  cancelled_ = true;
  HttpClient::Abort(transfer_);
}

void UpdateChecker::Read(const QByteArray& body, const QString& current_version) {
  const bool accepted = ParseVersionFile(QString::fromUtf8(body), fields_);
  // Release notes are announced even when the file as a whole is not accepted.
  if (fields_.ReleaseNotesRead) {
    emit ReleaseNotesRead(fields_.ReleaseNotes);
  }
  if (!accepted) {
    emit InvalidUpdateFile();
  } else if (IsOfferedUpdate(fields_.LatestVersion, current_version)) {
    emit UpdateAvailable(fields_.LatestVersion, fields_.Download.FileName);
  } else {
    emit UpToDate(fields_.LatestVersion);
  }
}

}  // namespace kesta
