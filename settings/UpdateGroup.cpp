#include "settings/UpdateGroup.h"

#include <QApplication>
#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Error.h"
#include "core/Platform.h"
#include "core/Version.h"
#include "settings/ElidedText.h"
#include "update/HttpClient.h"
#include "update/ProgramRestart.h"
#include "update/SelfUpdater.h"
#include "update/UpdateChecker.h"
#include "update/UpdateServer.h"
#include "update/UpdateTexts.h"

namespace kesta {
namespace {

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

template <typename T>
T* Named(T* widget, const char* name) {
  widget->setObjectName(name);
  return widget;
}

// A centred label for texts from the update server (a version, a file name): never read as markup.
ElidedLabel* MakeMessage(const char* name, const QString& text, QWidget* parent) {
  auto* label = Named(new ElidedLabel(parent), name);
  label->setAlignment(Qt::AlignCenter);
  label->SetText(text);
  return label;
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

TUpdateGroup::TUpdateGroup(QWidget* parent) : QGroupBox(QStringLiteral(" Update Information "), parent) {
  setObjectName("gbUpdateInfo");
  lblUpToDate = MakeMessage("lblUpToDate", kUpToDateText, this);
  lblDownloadMsg = MakeMessage("lblDownloadMsg", "Downloading", this);
  lblDownloadMsg->hide();
  btnRetry = Named(new QPushButton("Retry", this), "btnRetry");
  btnRetry->hide();
  btnUpdateTo = Named(new ElidedButton(this), "btnUpdateTo");
  btnUpdateTo->SetText("Update to: ?");
  btnUpdateTo->hide();
  pbUpdate = Named(new QProgressBar(this), "pbUpdate");
  pbUpdate->setRange(0, 100);
  pbUpdate->hide();
  btnCancelUpdate = Named(new QPushButton(kCancelText, this), "btnCancelUpdate");
  btnCancelUpdate->hide();
  // Its own width also while the bar is hidden (the new program's trial run).
  btnCancelUpdate->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  auto* progress_row = new QHBoxLayout;
  progress_row->addWidget(pbUpdate, 1);
  progress_row->addWidget(btnCancelUpdate);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnRetry);
  buttons->addWidget(btnUpdateTo);
  buttons->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblUpToDate);
  layout->addWidget(lblDownloadMsg);
  layout->addLayout(buttons);
  layout->addLayout(progress_row);

  http = Named(new HttpClient(this), "http");
  checker_ = new UpdateChecker(*http, this);
  updater_ = new SelfUpdater(*http, this);
  ConnectUpdates();
}

void TUpdateGroup::ConnectUpdates() {
  connect(btnRetry, &QPushButton::clicked, this, &TUpdateGroup::btnRetryClick);
  connect(btnUpdateTo, &QPushButton::clicked, this, &TUpdateGroup::btnUpdateToClick);
  connect(btnCancelUpdate, &QPushButton::clicked, this, &TUpdateGroup::btnCancelUpdateClick);
  connect(http, &HttpClient::WorkBegin, this, &TUpdateGroup::httpWorkBegin);
  connect(http, &HttpClient::Work, this, &TUpdateGroup::httpWork);
  connect(http, &HttpClient::WorkEnd, this, &TUpdateGroup::httpWorkEnd);

  connect(checker_, &UpdateChecker::CheckFailed, this, [this](const QString& reason) {
    Trace("Update check failed: " + reason);
    EndCheck();
    ShowCheckFailed();
  });
  connect(checker_, &UpdateChecker::InvalidUpdateFile, this, [this] {
    EndCheck();
    ShowUpdateError(kInvalidUpdateFileText);
  });
  connect(checker_, &UpdateChecker::ReleaseNotesRead, this, &TUpdateGroup::ReleaseNotesRead);
  connect(checker_, &UpdateChecker::UpToDate, this, [this](const QString& latest_version) {
    EndCheck();
    ShowUpToDate(latest_version);
  });
  connect(checker_, &UpdateChecker::UpdateAvailable, this, [this](const QString& latest_version, const QString&) {
    EndCheck();
    ShowNewVersion(latest_version);
  });
  connect(checker_, &UpdateChecker::Cancelled, this, [this] {
    EndCheck();
    SetDownloadMessage(kCheckCancelledText, Qt::black);
    btnRetry->show();
  });

  connect(updater_, &SelfUpdater::DownloadFailed, this, [this](const QString& reason) {
    Trace("Update download failed: " + reason);
    EndSelfUpdate();
    ShowDownloadFailed();
  });
  connect(updater_, &SelfUpdater::SaveFailed, this, [this](const QString& reason) {
    EndSelfUpdate();
    ShowSaveFailed(reason);
  });
  connect(updater_, &SelfUpdater::Refused, this, [this](UpdateRefusal why, const QString& reason) {
    Trace("Update refused: " + reason);
    EndSelfUpdate();
    ShowUpdateError(RefusalText(why));
  });
  connect(updater_, &SelfUpdater::InstallFailed, this, [this](const QString& message) {
    EndSelfUpdate();
    ShowPlainMessage(window(), QMessageBox::Critical, message);
  });
  connect(updater_, &SelfUpdater::Cancelled, this, &TUpdateGroup::EndSelfUpdate);
  connect(updater_, &SelfUpdater::Updated, this, &TUpdateGroup::FinishUpdate);
}

void TUpdateGroup::SetUpdateTarget(TUpdateTarget target) {
  target_ = std::move(target);
  lblUpToDate->SetText(UpdatesSetUp() ? kUpToDateText : kNotSetUpText);
  FollowCheckBox(checking_);
}

void TUpdateGroup::FollowCheckBox(bool ticked) {
  checking_ = ticked;
  setVisible(!UpdatesSetUp() || ticked);
}

QString TUpdateGroup::LatestVersion() const { return checker_->Fields().LatestVersion; }

void TUpdateGroup::CheckForUpdates() {
  // One transfer display: no check while an update downloads.
  if (!UpdatesSetUp() || checker_->Busy() || updater_->Busy()) return;
  btnCancelUpdate->show();
  // The check may withdraw the offer: no update starts before it has ended.
  btnUpdateTo->setEnabled(false);
  checker_->CheckForUpdates(target_.BaseUrl, current_version_);
}

void TUpdateGroup::EndCheck() {
  btnCancelUpdate->hide();
  btnUpdateTo->setEnabled(!program_replaced_);
}

void TUpdateGroup::btnCancelUpdateClick() {
  checker_->Cancel();
  updater_->Cancel();
}

void TUpdateGroup::SetDownloadMessage(const QString& text, const QColor& colour, const QString& outside_part) {
  QFont font = lblDownloadMsg->font();
  font.setBold(false);
  lblDownloadMsg->setFont(font);
  QPalette palette = lblDownloadMsg->palette();
  palette.setColor(QPalette::WindowText, colour);
  lblDownloadMsg->setPalette(palette);
  lblDownloadMsg->SetText(text, outside_part);
  lblDownloadMsg->show();
}

// "You are up to date." would contradict the message: it goes until a check succeeds.
void TUpdateGroup::ShowUpdateError(const QString& message, const QString& outside_part) {
  lblUpToDate->hide();
  SetDownloadMessage(message, Qt::red, outside_part);
  btnRetry->show();
}

void TUpdateGroup::ShowCheckFailed() { ShowUpdateError(kCheckFailedText); }

void TUpdateGroup::ShowDownloadFailed() { ShowUpdateError(kDownloadFailedText); }

void TUpdateGroup::ShowSaveFailed(const QString& reason) { ShowUpdateError(kSaveFailedFormat.arg(reason), reason); }

void TUpdateGroup::SetUpdateAvailable(bool value) {
  update_available_ = value;
  btnUpdateTo->setVisible(value);
}

void TUpdateGroup::httpWorkBegin(qint64 announced_bytes) {
  download_size_ = announced_bytes;
  btnRetry->hide();
  // Without an announced size the bar runs as a busy indicator.
  pbUpdate->setRange(0, announced_bytes > 0 ? 100 : 0);
  pbUpdate->setValue(0);
  pbUpdate->show();
  SetDownloadMessage(kDownloadingText + download_name_, Qt::black, download_name_);
}

void TUpdateGroup::httpWork(qint64 bytes_so_far) {
  if (const int percent = TransferPercent(bytes_so_far, download_size_); percent >= 0) pbUpdate->setValue(percent);
}

void TUpdateGroup::httpWorkEnd() {
  pbUpdate->hide();
  lblDownloadMsg->hide();
}

// A release offered earlier may have been withdrawn: nothing of its offer stays.
void TUpdateGroup::ShowUpToDate(const QString& latest_version) {
  SetUpdateAvailable(false);
  SetNewVersion({});
  offer_ = {};
  btnUpdateTo->SetText(kUpdateToFormat.arg(latest_version), latest_version);
  lblUpToDate->SetText(kUpToDateText);
  lblUpToDate->show();
}

void TUpdateGroup::ShowNewVersion(const QString& latest_version) {
  if (target_.PackageManaged) {
    // Only news: the package manager brings the new version, so there is no button and no hint.
    SetNewVersion(latest_version);
    lblUpToDate->SetText(kPackageNewVersionFormat.arg(latest_version), latest_version);
    lblUpToDate->show();
    return;
  }
  btnUpdateTo->SetText(kUpdateToFormat.arg(latest_version), latest_version);
  SetNewVersion(latest_version);
  // The button installs what this check offered, whatever a later file says.
  offer_ = DownloadFor(checker_->Fields());
  lblUpToDate->hide();
  SetUpdateAvailable(true);
  emit NewVersionOffered();
}

void TUpdateGroup::btnRetryClick() {
  emit UpdateTimerRequested();
  SetDownloadMessage(kRetrievingText, kNavy);
}

void TUpdateGroup::btnUpdateToClick() {
  if (program_replaced_ || !update_available_ || checker_->Busy()) return;
  if (target_.PackageManaged) return;  // the package manager replaces a packaged program
  emit UpdateStarting();
  download_name_ = offer_.FileName;
  // One update at a time; the button comes back when the update fails.
  btnUpdateTo->setEnabled(false);
  btnCancelUpdate->show();
  updater_->Update(target_.BaseUrl, new_version_, offer_, target_.Program, target_.PublicKeyHex);
}

// An update that did not replace the program: the group offers it again.
void TUpdateGroup::EndSelfUpdate() {
  btnCancelUpdate->hide();
  btnUpdateTo->setEnabled(!program_replaced_);
}

// version is the one offered and signed (NewVersion when the update began).
void TUpdateGroup::FinishUpdate(const QString& version, const QString& program) {
  program_replaced_ = true;
  EndSelfUpdate();
  emit ProgramReplaced();
  ShowPlainMessage(nullptr, QMessageBox::Information, kUpdatedFormat.arg(version));
  try {
    target_.Restart(program);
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
