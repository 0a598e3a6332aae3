/*
 * Carries one update through a chain of asynchronous steps: Update fetches the signature,
 * DownloadProgram streams the program into staged_, Verify checks the signature over the received
 * bytes and starts the trial run, and Install swaps the files. The steps share their state through
 * members, and each completion callback looks at cancelled_ first. A running update is wound up by
 * End before its outcome is emitted, so a receiver finds Busy() false.
 */
#include "update/SelfUpdater.h"

#include "core/Error.h"
#include "update/BuildTarget.h"
#include "update/ProgramInstall.h"
#include "update/ProgramVersionCheck.h"
#include "update/QuitGuard.h"
#include "update/StagedDownload.h"
#include "update/UpdateServer.h"
#include "update/UpdateSignature.h"

namespace kesta {

SelfUpdater::SelfUpdater(HttpClient& http, QObject* parent) : QObject(parent), http_(http) {}

SelfUpdater::~SelfUpdater() { End(); }

void SelfUpdater::Update(const QUrl& base, const QString& version, const VersionFileDownload& download,
                         const QString& program, const QString& public_key_hex) {
  if (busy_) {
    return;
  }
  if (running_program_is_backup_) {
    emit InstallFailed(QStringLiteral("Kesta was updated already; it must be restarted before the next update"));
    return;
  }
  busy_ = true;
  cancelled_ = false;
  base_ = base;
  version_ = version;
  download_ = download;
  program_ = program;
  public_key_hex_ = public_key_hex;
  RemoveStagedLeftOvers(program);
  // The small signature first: without one there is nothing worth downloading.
  transfer_ = http_.Get(UpdateFileUrl(base, download.FileName + QStringLiteral(".sig")), kSignatureLimits, this,
                        [this](const HttpResult& signature) {
                          // An aborted transfer comes back as a failed one, so cancelled_ is asked
                          // first; otherwise a cancel would be reported as DownloadFailed.
                          if (cancelled_) {
                            End();
                            emit Cancelled();
                          } else if (!signature.ok) {
                            End();
                            emit DownloadFailed(QStringLiteral("Signature: ") + signature.error);
                          } else if (VerifyStatedFile(signature.body)) {
                            DownloadProgram(signature.body);
                          }
                        });
}

// A negative size would turn into a huge unsigned number here; VerifyStatedFile returns before
// that, and Verify passes the size of the staged file.
UpdateFacts SelfUpdater::Facts(qint64 size, const std::string& sha512_hex) const {
  return {version_.toStdString(), download_.FileName.toStdString(), std::string(RunningBuildTarget()),
          static_cast<std::uint64_t>(size), sha512_hex};
}

bool SelfUpdater::Refuse(UpdateVerdict verdict) {
  switch (verdict) {
    case UpdateVerdict::NotVerified:
      End();
      emit Refused(UpdateRefusal::NotVerified,
                   QStringLiteral("The signature of %1 for version %2 is not valid").arg(download_.FileName, version_));
      return true;
    case UpdateVerdict::OtherSystem:
      End();
      emit Refused(UpdateRefusal::OtherSystem, QStringLiteral("%1 is signed for another system than %2")
                                                   .arg(download_.FileName, QString::fromUtf8(RunningBuildTarget())));
      return true;
    case UpdateVerdict::Valid:
      break;
  }
  return false;
}

bool SelfUpdater::VerifyStatedFile(const QByteArray& signature) {
  if (download_.Size < 0 || download_.Sha512Hex.isEmpty()) {
    return true;  // an older version file: the bytes are checked once they are here
  }
  return !Refuse(VerifyUpdate(public_key_hex_.toStdString(), Facts(download_.Size, download_.Sha512Hex.toStdString()),
                              signature.toStdString()));
}

void SelfUpdater::DownloadProgram(const QByteArray& signature) {
  // The guard first: the file never exists unguarded.
  guard_ = std::make_unique<QuitGuard>();
  try {
    staged_ = std::make_unique<StagedDownload>(program_, guard_.get());
  } catch (const Error& error) {
    End();
    emit SaveFailed(QString::fromStdString(error.what()));
    return;
  }
  // Text left from an earlier update would make the callback report SaveFailed for this one.
  save_failure_.clear();
  TransferLimits limits = program_limits_;
  // A stated size makes the transfer fail on a different announced length or on the first piece
  // that goes beyond it; a negative size leaves just max_bytes to hold.
  limits.expected_bytes = download_.Size;
  transfer_ = http_.Get(
      UpdateFileUrl(base_, download_.FileName), limits, this,
      [this, signature](const HttpResult& file) {
        // The order picks the true cause: a cancel and a refused piece both arrive as a failed
        // transfer too, the latter with a general text, so save_failure_ is read before file.ok.
        if (cancelled_) {
          End();
          emit Cancelled();
        } else if (!save_failure_.isEmpty()) {
          End();
          emit SaveFailed(save_failure_);
        } else if (!file.ok) {
          End();
          emit DownloadFailed(file.error);
        } else {
          Verify(signature);
        }
      },
      [this](const QByteArray& piece) {
        if (staged_->Append(piece)) {
          return true;
        }
        save_failure_ = staged_->WriteError();
        return false;
      });
}

void SelfUpdater::Verify(const QByteArray& signature) {
  std::string sha512_hex;
  try {
    sha512_hex = staged_->Finish();
  } catch (const Error& error) {
    End();
    emit SaveFailed(QString::fromStdString(error.what()));
    return;
  }
  // The bytes that arrived are what counts, whatever the version file stated.
  if (Refuse(VerifyUpdate(public_key_hex_.toStdString(), Facts(staged_->Size(), sha512_hex),
                          signature.toStdString()))) {
    return;
  }
  // The trial starts only after the signature over these bytes has passed, so a refused file is
  // never run.
  check_ = StartVersionCheck(staged_->Path(), this, [this](const QString& failure) {
    if (cancelled_) {
      End();
      emit Cancelled();
    } else if (!failure.isEmpty()) {
      End();
      emit Refused(UpdateRefusal::CheckFailed, failure);
    } else {
      Install();
    }
  }, kVersionCheckTimeLimitMs, guard_.get());
}

void SelfUpdater::Install() {
  try {
    InstallProgram(program_, staged_->Path());
  } catch (const Error& error) {
    End();
    emit InstallFailed(QString::fromStdString(error.what()));
    return;
  }
  staged_->Release();
  running_program_is_backup_ = true;
  End();
  emit Updated(version_, program_);
}

void SelfUpdater::Cancel() {
  if (!busy_) {
    return;
  }
  // Nothing is emitted here: the flag is set first, then whichever phase is running is stopped,
  // and its callback ends the update and emits Cancelled.
  cancelled_ = true;
  HttpClient::Abort(transfer_);
  StopVersionCheck(check_);
}

void SelfUpdater::RestorePrevious() {
  // When this throws, the flag stays set and further updates remain refused.
  RestoreBackup(program_);
  running_program_is_backup_ = false;
}

// The order matters: the transfer stops first because its sink writes to staged_, then the trial
// run, which uses the staged file, and only then does staged_ go. Cleared pointers let the
// destructor call this again after a finished update.
void SelfUpdater::End() {
  busy_ = false;
  HttpClient::Abort(transfer_);
  transfer_.clear();
  StopVersionCheck(check_);
  check_.clear();
  staged_.reset();
  guard_.reset();  // after the file and the trial have gone
}

}  // namespace kesta
