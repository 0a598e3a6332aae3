#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QUrl>

#include <memory>

#include "update/HttpClient.h"
#include "update/UpdateSignature.h"
#include "update/VersionFile.h"

namespace kesta {

class QuitGuard;
class StagedDownload;

// Why a downloaded program was not installed although it arrived whole.
enum class UpdateRefusal {
  NotVerified,  // no valid publisher signature over the version, name, system and bytes
  OtherSystem,  // validly signed, but for another system than this build's
  CheckFailed,  // started with --version, it did not answer a version
};

// The self-update: fetches the ".sig" and the new program from the update
// server, the program straight into a temporary file beside the running one
// while it is hashed; checks the publisher's Ed25519 signature over the
// version offered, the file name, the system and the bytes; starts the new
// program with --version; and only then puts it in place with a backup.
// When the version file states the file's size and SHA-512, the signature is
// checked over them before the download starts, and the download takes no
// byte beyond that size; from an older version file it takes up to the cap
// of its limits and is checked once it is whole.
// Each update ends with exactly one of DownloadFailed, SaveFailed, Refused,
// InstallFailed, Cancelled or Updated; all but Updated leave the folder as it
// was. So does the end of this process in any phase: the temporary file goes
// and the trial run's process group is ended (QuitGuard); a temporary file
// that an earlier run left behind anyway goes at the next update.
class SelfUpdater : public QObject {
  Q_OBJECT

public:
  explicit SelfUpdater(HttpClient& http, QObject* parent = nullptr);
  ~SelfUpdater() override;

  // download is DownloadFor(the version file); program is the running
  // program's full path; public_key_hex the publisher's key. Does nothing
  // while an update is running.
  void Update(const QUrl& base, const QString& version, const VersionFileDownload& download, const QString& program,
              const QString& public_key_hex);
  // The cap and pace of the program's download (kProgramLimits; tests shorten them).
  void SetProgramLimits(const TransferLimits& limits) { program_limits_ = limits; }
  // Stops a running update; the temporary file is removed and Cancelled follows.
  void Cancel();
  // After Updated, when the new program could not take over: the previous
  // program, which is this running one, gets its name back. Throws kesta::Error.
  void RestorePrevious();

  bool Busy() const { return busy_; }

signals:
  // A transfer failed; nothing on disk was touched.
  void DownloadFailed(const QString& reason);
  // The program could not be written beside the running one (a full disk, a
  // folder without write access); reason is the system's.
  void SaveFailed(const QString& reason);
  // The program arrived but is not installed; nothing on disk was touched.
  void Refused(UpdateRefusal why, const QString& reason);
  // Putting the program in place failed; the previous program is under its own name again.
  void InstallFailed(const QString& message);
  void Cancelled();
  // The new program is in place of program; the running one is its backup now.
  void Updated(const QString& version, const QString& program);

private:
  // The facts the signature must cover for a file of this size and digest.
  UpdateFacts Facts(qint64 size, const std::string& sha512_hex) const;
  // Ends the update with Refused unless verdict is Valid; true when it did.
  bool Refuse(UpdateVerdict verdict);
  // Checks the signature over the size and digest the version file states, if
  // it states both; false when it refused the update.
  bool VerifyStatedFile(const QByteArray& signature);
  void DownloadProgram(const QByteArray& signature);
  void Verify(const QByteArray& signature);
  void Install();
  // Ends the running update: the temporary file goes, Busy() turns false.
  void End();

  HttpClient& http_;
  bool busy_ = false;
  bool cancelled_ = false;
  // The running program was renamed to the backup by an update of this
  // session; a second update would delete it, so it waits for a restart.
  bool running_program_is_backup_ = false;
  QUrl base_;
  QString version_;
  VersionFileDownload download_;
  QString program_;
  TransferLimits program_limits_ = kProgramLimits;
  QString public_key_hex_;
  std::unique_ptr<StagedDownload> staged_;
  std::unique_ptr<QuitGuard> guard_;  // outlives staged_ and the trial run
  QString save_failure_;              // why the last piece could not be written
  HttpClient::Transfer transfer_;
  QPointer<QProcess> check_;
};

}  // namespace kesta
