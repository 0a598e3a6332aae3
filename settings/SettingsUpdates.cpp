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
#include "update/HttpClient.h"
#include "update/ProgramRestart.h"
#include "update/SelfUpdater.h"
#include "settings/SettingsDialog.h"
#include "update/UpdateChecker.h"
#include "update/UpdateServer.h"
#include "update/UpdateTexts.h"

namespace kesta {
namespace {

constexpr int kNewVersionHintTime = 5000;
const QColor kNavy(0, 0, 128);

void Trace(const QString& message) { DebugTrace(message.toStdString(), "TfrmSettings"); }

// A modal message box whose text is never read as markup: it may carry a
// version or a file name from the update server.
void ShowPlainMessage(QWidget* parent, QMessageBox::Icon icon, const QString& text) {
  QMessageBox box(icon, QApplication::applicationName(), text, QMessageBox::Ok, parent);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

QString RefusalText(UpdateRefusal why) {
  switch (why) {
    case UpdateRefusal::NotVerified:
      return kNotVerifiedText;
    case UpdateRefusal::OtherSystem:
      return kOtherSystemText;
    case UpdateRefusal::CheckFailed:
      return kProgramCheckFailedText;
  }
  return kNotVerifiedText;
}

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
  connect(btnCancelUpdate, &QPushButton::clicked, updater_, &SelfUpdater::Cancel);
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
    Trace("Update download failed: " + reason);
    EndSelfUpdate();
    ShowDownloadFailed();
  });
  connect(updater_, &SelfUpdater::Refused, this, [this](UpdateRefusal why, const QString& reason) {
    Trace("Update refused: " + reason);
    EndSelfUpdate();
    ShowUpdateError(RefusalText(why));
  });
  connect(updater_, &SelfUpdater::InstallFailed, this, [this](const QString& message) {
    EndSelfUpdate();
    ShowPlainMessage(this, QMessageBox::Critical, message);
  });
  connect(updater_, &SelfUpdater::Cancelled, this, &TfrmSettings::EndSelfUpdate);
  connect(updater_, &SelfUpdater::Updated, this, &TfrmSettings::FinishUpdate);
  ShowUpdatesSetUp();
}

void TfrmSettings::SetUpdateTarget(TUpdateTarget target) {
  update_target_ = std::move(target);
  ShowUpdatesSetUp();
}

void TfrmSettings::ShowUpdatesSetUp() {
  const bool set_up = UpdatesSetUp();
  cbCheckForUpdates->setEnabled(set_up);
  lblUpToDate->setText(set_up ? kUpToDateText : kNotSetUpText);
  // Without a server the group stays in sight to say so.
  gbUpdateInfo->setVisible(!set_up || cbCheckForUpdates->isChecked());
}

QString TfrmSettings::LatestVersion() const { return checker_->Fields().LatestVersion; }

QString TfrmSettings::UpdateFileName() const { return checker_->Fields().UpdateFileName; }

void TfrmSettings::CheckForUpdates() {
  if (!UpdatesSetUp()) return;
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
  if (cbCheckForUpdates->isChecked() && UpdatesSetUp()) emit UpdateTimerRequested();
  gbUpdateInfo->setVisible(!UpdatesSetUp() || cbCheckForUpdates->isChecked());
}

void TfrmSettings::btnRetryClick() {
  emit UpdateTimerRequested();
  SetDownloadMessage(kRetrievingText, kNavy);
}

void TfrmSettings::btnUpdateToClick() {
  if (program_replaced_) return;
  if (update_target_.PackageManaged) return;  // the package manager replaces a packaged program
  // The hint asked for this click; it would cover the messages that follow.
  balloon->CancelHint();
  download_name_ = DownloadNameFor(checker_->Fields());
  // One update at a time; the button comes back when the update fails.
  btnUpdateTo->setEnabled(false);
  btnCancelUpdate->show();
  updater_->Update(update_target_.BaseUrl, new_version_, download_name_, update_target_.Program,
                   update_target_.PublicKeyHex);
}

// An update that did not replace the program: the group offers it again.
void TfrmSettings::EndSelfUpdate() {
  btnCancelUpdate->hide();
  btnUpdateTo->setEnabled(!program_replaced_);
}

// version is the one offered and signed (NewVersion when the update began).
void TfrmSettings::FinishUpdate(const QString& version, const QString& program) {
  program_replaced_ = true;
  EndSelfUpdate();
  // Hidden, not closed: the settings stay as they were when the dialog was last closed.
  balloon->CancelHint();
  hide();
  ShowPlainMessage(nullptr, QMessageBox::Information, kUpdatedFormat.arg(version));
  try {
    update_target_.Restart(program);
  } catch (const std::exception& error) {
    // The new program did not take over: this one keeps running and gets its name back.
    QString message = QString::fromStdString(error.what());
    try {
      updater_->RestorePrevious();
      message += QStringLiteral("\n") + kPreviousRestoredText;
    } catch (const std::exception& restore_error) {
      message += QStringLiteral("\n") + QString::fromStdString(restore_error.what());
    }
    ShowPlainMessage(nullptr, QMessageBox::Critical, message);
  }
  // Reached only when the new program did not take over; the button stays
  // disabled until the program restarts, so no update deletes the running program.
}

}  // namespace kesta
