/*
 * Passes each request straight on to the settings dialog and keeps no state of its own, so
 * whatever the main window reads comes from the dialog at that moment.
 */
#include "app/SettingsDialogLink.h"

#include "settings/SettingsDialog.h"

namespace kesta {

void TSettingsDialogLink::ShowMovieLength(const TFileSource* source) { dialog_.ShowMovieLength(source); }

void TSettingsDialogLink::QueueIndexEveryHint(const QString& text, const QString& title, int icon) {
  // The cast checks no range: the number must be one TBalloonIcon defines, such as 3 for an error.
  dialog_.QueueIndexEveryHint(text, title, static_cast<TBalloonIcon>(icon));
}

void TSettingsDialogLink::ClearQueuedHint() { dialog_.ClearQueuedHint(); }

void TSettingsDialogLink::RefreshAsShown() { dialog_.FormShow(); }

bool TSettingsDialogLink::DefaultTemplateSelected() const { return dialog_.DefaultTemplateSelected(); }

void TSettingsDialogLink::ApplyResolutionText(const QString& text) { dialog_.ApplyResolutionText(text); }

TSettings TSettingsDialogLink::StoreSettings() {
  // Must come first: Settings() alone would miss what the controls have changed since the last
  // store.
  dialog_.StoreSettings();
  return dialog_.Settings();
}

TCaptionFont TSettingsDialogLink::CaptionFont() const { return dialog_.CaptionFont(); }

void TSettingsDialogLink::ShowDialog() {
  // For a dialog already open behind another window show() changes nothing; the next two calls
  // bring it forward and ask for the focus.
  dialog_.show();
  dialog_.raise();
  dialog_.activateWindow();
}

void TSettingsDialogLink::SaveSettings() { dialog_.SaveSettings(); }

bool TSettingsDialogLink::StayOnTray() const { return dialog_.StayOnTray(); }

void TSettingsDialogLink::DisableStayOnTray() { dialog_.DisableStayOnTray(); }

bool TSettingsDialogLink::CheckForUpdates() const { return dialog_.CheckForUpdatesTicked(); }

void TSettingsDialogLink::SetCurrentVersion(const QString& version) { dialog_.SetCurrentVersion(version); }

}  // namespace kesta
