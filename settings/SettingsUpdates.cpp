// The settings dialog's side of its update group: the "Check for Updates"
// box, the hint at the update button and the release notes.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "settings/SettingsDialog.h"
#include "update/UpdateTexts.h"

namespace kesta {
namespace {

constexpr int kNewVersionHintTime = 5000;

}  // namespace

void TfrmSettings::ConnectUpdates() {
  connect(cbCheckForUpdates, &QCheckBox::toggled, this, &TfrmSettings::cbCheckForUpdatesClick);
  connect(gbUpdateInfo, &TUpdateGroup::UpdateTimerRequested, this, &TfrmSettings::UpdateTimerRequested);
  connect(gbUpdateInfo, &TUpdateGroup::ReleaseNotesRead, this, &TfrmSettings::ShowReleaseNotes);
  connect(gbUpdateInfo, &TUpdateGroup::NewVersionOffered, this, &TfrmSettings::ShowNewVersionHint);
  connect(gbUpdateInfo, &TUpdateGroup::UpdateStarting, balloon, &TBalloonHint::CancelHint);
  // Hidden, not closed: the settings stay as they were when the dialog was last closed.
  connect(gbUpdateInfo, &TUpdateGroup::ProgramReplaced, this, [this] {
    balloon->CancelHint();
    hide();
  });
}

void TfrmSettings::SetUpdateTarget(TUpdateTarget target) {
  lblPackageUpdates->setVisible(target.PackageManaged);
  gbUpdateInfo->SetUpdateTarget(std::move(target));
  cbCheckForUpdates->setEnabled(gbUpdateInfo->UpdatesSetUp());
}

void TfrmSettings::SetCurrentVersion(const QString& version) {
  lblCurrentVersion->setText(version);
  gbUpdateInfo->SetCurrentVersion(version);
}

void TfrmSettings::CheckForUpdates() { gbUpdateInfo->CheckForUpdates(); }

void TfrmSettings::ShowReleaseNotes(const QStringList& notes) {
  memReleaseNotes->setPlainText(notes.join(QLatin1Char('\n')));
  gbReleaseNotes->show();
}

// The new version's hint at the update button; it brings the dialog up on "Other".
void TfrmSettings::ShowNewVersionHint() {
  QueueHint(gbUpdateInfo->btnUpdateTo, kNewVersionHintText, kNewVersionHintTitle, TBalloonIcon::Information);
  if (isVisible()) {
    FormShow();
    ShowBalloonHint(gbUpdateInfo->btnUpdateTo, kNewVersionHintText, kNewVersionHintTime, kNewVersionHintTitle,
                    TBalloonIcon::Information);
  } else {
    // The show handler shows the queued hint.
    show();
    raise();
  }
}

void TfrmSettings::cbCheckForUpdatesClick() {
  if (cbCheckForUpdates->isChecked() && gbUpdateInfo->UpdatesSetUp()) emit UpdateTimerRequested();
  gbUpdateInfo->FollowCheckBox(cbCheckForUpdates->isChecked());
}

}  // namespace kesta
