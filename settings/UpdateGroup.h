#pragma once

#include <functional>

#include <QGroupBox>
#include <QString>
#include <QUrl>

#include "settings/ElidedText.h"
#include "update/VersionFile.h"

class QColor;
class QLabel;
class QProgressBar;
class QPushButton;

namespace kesta {

class HttpClient;
class SelfUpdater;
class UpdateChecker;

// Where the self-update gets the new program, what it replaces and how the
// new program takes over. The dialog starts with DefaultUpdateTarget(); tests
// give their own server, program copy, key and restart.
struct TUpdateTarget {
  QUrl BaseUrl;          // the update server's base address (lastversion.txt lies below it); empty: none
  QString Program;       // the program file the update replaces
  QString PublicKeyHex;  // the publisher's key every update must be signed with
  // Runs after the user confirmed the update: starts the new program and ends
  // this process. When it throws, the previous program is put back under its
  // name, the error is shown and the program keeps running.
  std::function<void(const QString& program)> Restart;
  // Installed by a package manager, which brings the updates: the check still
  // runs and names a newer version, but the program never replaces itself.
  bool PackageManaged = false;
};

// The configured server, the running program, the built-in key, a restart
// that starts the program without arguments and ends this process with exit
// code 0, and package management as the build was made (kDistributionPackage).
TUpdateTarget DefaultUpdateTarget();

// The group " Update Information ": runs the update check against the running
// version it is given, shows the transfer and the outcome, and offers and
// runs the self-update. What concerns the whole dialog (the hint at the update
// button, the release notes, hiding before the new program starts) it asks
// for through its signals.
class TUpdateGroup : public QGroupBox {
  Q_OBJECT
public:
  // Without a target the group has no update server; the dialog gives it DefaultUpdateTarget().
  explicit TUpdateGroup(QWidget* parent);

  // The running program's version, which the check compares with the server's.
  void SetCurrentVersion(const QString& version) { current_version_ = version; }
  const QString& CurrentVersion() const { return current_version_; }
  // An empty BaseUrl means the build has no update server: the group says so and no check runs.
  void SetUpdateTarget(TUpdateTarget target);
  bool UpdatesSetUp() const { return !target_.BaseUrl.isEmpty(); }
  bool PackageManaged() const { return target_.PackageManaged; }
  // Visible while "Check for Updates" is ticked, and always without an update server, to say so.
  void FollowCheckBox(bool ticked);

  // Asks the update server for its version file; the group shows the outcome.
  void CheckForUpdates();
  // The message in red with "Retry" beside it; outside_part is a part of it
  // from outside the program, which may be elided.
  void ShowUpdateError(const QString& message, const QString& outside_part = {});
  void ShowCheckFailed();
  void ShowDownloadFailed();
  // The new program could not be written beside the running one; reason is the system's.
  void ShowSaveFailed(const QString& reason);
  // Shows or hides the update button.
  void SetUpdateAvailable(bool value);
  bool UpdateAvailable() const { return update_available_; }
  // The version the update button offers.
  void SetNewVersion(const QString& version) { new_version_ = version; }
  const QString& NewVersion() const { return new_version_; }
  // The last version file's "VERSION" value.
  QString LatestVersion() const;
  // The file the last self-update downloaded, and the size announced for the running transfer.
  const QString& DownloadName() const { return download_name_; }
  qint64 DownloadSize() const { return download_size_; }

  // Texts from the update server (a version, a file name) are elided to the
  // group's width, the full text in a tooltip, so they never widen the dialog.
  ElidedLabel* lblUpToDate;
  ElidedLabel* lblDownloadMsg;
  QPushButton* btnRetry;
  ElidedButton* btnUpdateTo;
  QProgressBar* pbUpdate;
  QPushButton* btnCancelUpdate;  // beside the bar while a check or the self-update runs
  HttpClient* http;

signals:
  // The main window's update timer should run again: a check follows about 2 s later.
  void UpdateTimerRequested();
  void ReleaseNotesRead(const QStringList& notes);
  // A newer version is offered on btnUpdateTo.
  void NewVersionOffered();
  // The user pressed the update button: hints would cover the messages that follow.
  void UpdateStarting();
  // The program was replaced; the new one is about to start.
  void ProgramReplaced();

private:
  void ConnectUpdates();
  void btnRetryClick();
  void btnUpdateToClick();
  void btnCancelUpdateClick();
  void EndCheck();
  void httpWorkBegin(qint64 announced_bytes);
  void httpWork(qint64 bytes_so_far);
  void httpWorkEnd();
  void SetDownloadMessage(const QString& text, const QColor& colour, const QString& outside_part = {});
  void ShowUpToDate(const QString& latest_version);
  void ShowNewVersion(const QString& latest_version);
  void FinishUpdate(const QString& version, const QString& program);
  void EndSelfUpdate();

  UpdateChecker* checker_;
  SelfUpdater* updater_;
  TUpdateTarget target_;
  QString current_version_;
  QString new_version_;
  VersionFileDownload offer_;  // what btnUpdateTo downloads while it offers new_version_
  QString download_name_;
  qint64 download_size_ = 0;
  bool update_available_ = false;
  bool checking_ = true;
  // An update replaced the program in this run: the running program is the
  // backup now, so the update button stays disabled until a restart.
  bool program_replaced_ = false;
};

}  // namespace kesta
