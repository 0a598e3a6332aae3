/*
 * Adapts the settings dialog to the TSettingsLink interface, so the main window can work without
 * knowing the dialog's class.
 */
#pragma once

#include "app/SettingsLink.h"

namespace kesta {

class TfrmSettings;

// The settings dialog behind the main window's view of it.
class TSettingsDialogLink : public TSettingsLink {
public:
  explicit TSettingsDialogLink(TfrmSettings& dialog) : dialog_(dialog) {}

  void ShowMovieLength(const TFileSource* source) override;
  void QueueIndexEveryHint(const QString& text, const QString& title, int icon) override;
  void ClearQueuedHint() override;
  void RefreshAsShown() override;
  bool DefaultTemplateSelected() const override;
  void ApplyResolutionText(const QString& text) override;
  TSettings StoreSettings() override;
  TCaptionFont CaptionFont() const override;
  void ShowDialog() override;
  void SaveSettings() override;
  bool StayOnTray() const override;
  void DisableStayOnTray() override;
  bool CheckForUpdates() const override;
  void SetCurrentVersion(const QString& version) override;

private:
  // Not owned: the dialog must outlive this link. TKestaProgram sees to that by declaring the
  // dialog before the link, which is therefore destroyed first.
  TfrmSettings& dialog_;
};

}  // namespace kesta
