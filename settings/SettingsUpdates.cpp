// The settings dialog's update group: the update check, the transfer display
// and the self-update.
#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include "core/Error.h"
#include "core/Platform.h"
#include "core/Version.h"
#include "settings/HandlerErrors.h"
#include "settings/HttpClient.h"
#include "settings/ProgramRestart.h"
#include "settings/SelfUpdater.h"
#include "settings/SettingsDialog.h"
#include "settings/UpdateChecker.h"
#include "settings/UpdateServer.h"
#include "settings/UpdateTexts.h"

namespace kesta {
namespace {

constexpr int kNewVersionHintTime = 5000;
const QColor kNavy(0, 0, 128);

void Trace(const QString& message) { DebugTrace(message.toStdString(), "TfrmSettings"); }

}  // namespace

TUpdateTarget DefaultUpdateTarget() {
  return {UpdateBaseUrl(), QCoreApplication::applicationFilePath(), BuiltInUpdatePublicKey(),
          [](const QString& program) {
            if (!StartProgram(program)) throw Error("The new program could not be started: " + program.toStdString());
            EndProcessAtOnce();
          },
          kDistributionPackage};
}

void TfrmSettings::SetUpdateTarget(TUpdateTarget target) {
  update_target_ = std::move(target);
  lblPackageUpdates->setVisible(update_target_.PackageManaged);
}

void TfrmSettings::ConnectUpdates() {
  connect(btnRetry, &QPushButton::clicked, this, &TfrmSettings::btnRetryClick);
  connect(btnUpdateTo, &QPushButton::clicked, this, &TfrmSettings::btnUpdateToClick);
  connect(http, &HttpClient::WorkBegin, this, &TfrmSettings::httpWorkBegin);
  connect(http, &HttpClient::Work, this, &TfrmSettings::httpWork);
  connect(http, &HttpClient::WorkEnd, this, &TfrmSettings::httpWorkEnd);

  connect(checker_, &UpdateChecker::CheckFailed, this, [this](const QString& reason) {
    Trace("Update check failed: " + reason);
    ShowCheckFailed();
  });
  connect(checker_, &UpdateChecker::InvalidUpdateFile, this, [this] { ShowUpdateError(kInvalidUpdateFileText); });
  connect(checker_, &UpdateChecker::ReleaseNotesRead, this, &TfrmSettings::ShowReleaseNotes);
  connect(checker_, &UpdateChecker::UpToDate, this, &TfrmSettings::ShowUpToDate);
  connect(checker_, &UpdateChecker::UpdateAvailable, this,
          [this](const QString& latest_version, const QString&) { ShowNewVersion(latest_version); });

  connect(updater_, &SelfUpdater::DownloadFailed, this, [this](const QString& reason) {
    Trace("Update download refused: " + reason);
    btnUpdateTo->setEnabled(true);
    ShowDownloadFailed();
  });
  connect(updater_, &SelfUpdater::InstallFailed, this, [this](const QString& message) {
    btnUpdateTo->setEnabled(true);
    QMessageBox::critical(this, QApplication::applicationName(), message);
  });
  connect(updater_, &SelfUpdater::Updated, this, &TfrmSettings::FinishUpdate);
}

QString TfrmSettings::LatestVersion() const { return checker_->Fields().LatestVersion; }

QString TfrmSettings::UpdateFileName() const { return checker_->Fields().UpdateFileName; }

void TfrmSettings::CheckForUpdates() {
  checker_->CheckForUpdates(update_target_.BaseUrl, lblCurrentVersion->text());
}

void TfrmSettings::SetDownloadMessage(const QString& text, const QColor& colour) {
  QFont font = lblDownloadMsg->font();
  font.setBold(false);
  lblDownloadMsg->setFont(font);
  QPalette palette = lblDownloadMsg->palette();
  palette.setColor(QPalette::WindowText, colour);
  lblDownloadMsg->setPalette(palette);
  lblDownloadMsg->setText(text);
  lblDownloadMsg->show();
}

void TfrmSettings::ShowUpdateError(const QString& message) {
  SetDownloadMessage(message, Qt::red);
  btnRetry->show();
}

void TfrmSettings::ShowCheckFailed() { ShowUpdateError(kCheckFailedText); }

void TfrmSettings::ShowDownloadFailed() { ShowUpdateError(kDownloadFailedText); }

void TfrmSettings::SetUpdateAvailable(bool value) {
  update_available_ = value;
  btnUpdateTo->setVisible(value);
}

void TfrmSettings::httpWorkBegin(qint64 announced_bytes) {
  download_size_ = announced_bytes;
  btnRetry->hide();
  // Without an announced size the bar runs as a busy indicator.
  pbUpdate->setRange(0, announced_bytes > 0 ? 100 : 0);
  pbUpdate->setValue(0);
  pbUpdate->show();
  SetDownloadMessage(kDownloadingText + download_name_, Qt::black);
}

void TfrmSettings::httpWork(qint64 bytes_so_far) {
  if (const int percent = TransferPercent(bytes_so_far, download_size_); percent >= 0) pbUpdate->setValue(percent);
}

void TfrmSettings::httpWorkEnd() {
  pbUpdate->hide();
  lblDownloadMsg->hide();
}

void TfrmSettings::ShowReleaseNotes(const QStringList& notes) {
  memReleaseNotes->setPlainText(notes.join(QLatin1Char('\n')));
  gbReleaseNotes->show();
}

void TfrmSettings::ShowUpToDate(const QString& latest_version) {
  btnUpdateTo->setText(kUpdateToFormat.arg(latest_version));
  lblUpToDate->setText(kUpToDateText);
  lblUpToDate->show();
}

void TfrmSettings::ShowNewVersion(const QString& latest_version) {
  if (update_target_.PackageManaged) {
    // Only news: the package manager brings the new version, so there is no button and no hint.
    SetNewVersion(latest_version);
    lblUpToDate->setText(kPackageNewVersionFormat.arg(latest_version));
    lblUpToDate->show();
    return;
  }
  btnUpdateTo->setText(kUpdateToFormat.arg(latest_version));
  SetNewVersion(latest_version);
  lblUpToDate->hide();
  SetUpdateAvailable(true);
  QueueHint(btnUpdateTo, kNewVersionHintText, kNewVersionHintTitle, TBalloonIcon::Information);
  if (isVisible()) {
    FormShow();
    ShowBalloonHint(btnUpdateTo, kNewVersionHintText, kNewVersionHintTime, kNewVersionHintTitle,
                    TBalloonIcon::Information);
  } else {
    // The show handler shows the queued hint.
    show();
    raise();
  }
}

void TfrmSettings::cbCheckForUpdatesClick() {
  if (cbCheckForUpdates->isChecked()) emit UpdateTimerRequested();
  gbUpdateInfo->setVisible(cbCheckForUpdates->isChecked());
}

void TfrmSettings::btnRetryClick() {
  emit UpdateTimerRequested();
  SetDownloadMessage(kRetrievingText, kNavy);
}

void TfrmSettings::btnUpdateToClick() {
  if (update_target_.PackageManaged) return;  // the package manager replaces a packaged program
  // The hint asked for this click; it would cover the messages that follow.
  balloon->CancelHint();
  download_name_ = DownloadNameFor(UpdateFileName());
  // One update at a time; the button comes back when the update fails.
  btnUpdateTo->setEnabled(false);
  updater_->Update(update_target_.BaseUrl, new_version_, download_name_, update_target_.Program,
                   update_target_.PublicKeyHex);
}

// version is the one offered and signed (NewVersion when the update began).
void TfrmSettings::FinishUpdate(const QString& version, const QString& program) {
  // Hidden, not closed: the settings stay as they were when the dialog was last closed.
  balloon->CancelHint();
  hide();
  QMessageBox::information(nullptr, QApplication::applicationName(), kUpdatedFormat.arg(version),
                           QMessageBox::Ok);
  RunHandler(nullptr, [this, &program] { update_target_.Restart(program); });
  // Reached only when the new program could not take over: this one keeps running.
  btnUpdateTo->setEnabled(true);
}

}  // namespace kesta
