#include "app/SettingsDialogLink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "settings/SettingsDialog.h"

namespace kesta {

void TSettingsDialogLink::ShowMovieLength(const TFileSource* source) { dialog_.ShowMovieLength(source); }

double TSettingsDialogLink::CalculatedIndexingTime(double duration, double frame_rate) {
  return dialog_.CalculatedIndexingTime(duration, frame_rate);
}

QString TSettingsDialogLink::IndexEveryCountText() const { return dialog_.edIndexEveryCount->text(); }

QString TSettingsDialogLink::IndexEveryUnitText() const { return dialog_.cbIndexEveryUnit->currentText(); }

void TSettingsDialogLink::QueueIndexEveryHint(const QString& text, const QString& title, int icon) {
  dialog_.QueueHint(dialog_.edIndexEveryCount, text, title, static_cast<TBalloonIcon>(icon));
}

void TSettingsDialogLink::ClearQueuedHint() { dialog_.ClearQueuedHint(); }

void TSettingsDialogLink::ResetScheduleToFivePercent() { dialog_.ResetScheduleToFivePercent(); }

void TSettingsDialogLink::RefreshAsShown() { dialog_.FormShow(); }

bool TSettingsDialogLink::DefaultTemplateSelected() const { return dialog_.cbResolutionTemplates->currentIndex() == 0; }

void TSettingsDialogLink::ApplyResolutionText(const QString& text) { dialog_.ApplyResolutionText(text); }

TSettings TSettingsDialogLink::StoreSettings() {
  dialog_.StoreSettings();
  return dialog_.Settings();
}

TCaptionFont TSettingsDialogLink::CaptionFont() const { return dialog_.CaptionFont(); }

void TSettingsDialogLink::ShowDialog() {
  dialog_.show();
  dialog_.raise();
  dialog_.activateWindow();
}

void TSettingsDialogLink::SaveSettings() { dialog_.SaveSettings(); }

bool TSettingsDialogLink::StayOnTray() const { return dialog_.cbStayOnTray->isChecked(); }

void TSettingsDialogLink::DisableStayOnTray() {
  dialog_.cbStayOnTray->setChecked(false);
  dialog_.cbStayOnTray->hide();
}

bool TSettingsDialogLink::CheckForUpdates() const { return dialog_.cbCheckForUpdates->isChecked(); }

void TSettingsDialogLink::SetCurrentVersion(const QString& version) { dialog_.lblCurrentVersion->setText(version); }

}  // namespace kesta
