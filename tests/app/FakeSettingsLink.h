#pragma once

#include "app/SettingsLink.h"
#include "core/SettingKeys.h"

namespace kesta {

// The settings dialog as the main window sees it, kept in plain fields.
class FakeSettingsLink : public TSettingsLink {
public:
  FakeSettingsLink() { StoreFirstRunSettings(store); }

  void ShowMovieLength(const TFileSource*) override {}
  double CalculatedIndexingTime(double, double) override { return indexing_time; }
  QString IndexEveryCountText() const override { return QString::fromStdString(store.ReadValue("IndexEveryCount")); }
  QString IndexEveryUnitText() const override { return QStringLiteral("Percent"); }
  void QueueIndexEveryHint(const QString& text, const QString& title, int icon) override {
    hint_text = text;
    hint_title = title;
    hint_icon = icon;
  }
  void ClearQueuedHint() override { hint_text.clear(); }
  void ResetScheduleToFivePercent() override {}
  void RefreshAsShown() override {}
  bool DefaultTemplateSelected() const override { return false; }
  void ApplyResolutionText(const QString&) override {}
  TSettings StoreSettings() override { return store; }
  TCaptionFont CaptionFont() const override { return {}; }
  void ShowDialog() override { ++dialog_shown; }
  void SaveSettings() override { ++saved; }
  bool StayOnTray() const override { return stay_on_tray; }
  void DisableStayOnTray() override { stay_on_tray_disabled = true; }
  bool CheckForUpdates() const override { return true; }
  void SetCurrentVersion(const QString& version) override { current_version = version; }

  void Set(std::string_view key, std::string_view value) {
    TSettings changed;
    for (std::size_t i = 0; i < store.Names().size(); ++i) {
      const bool match = store.Names()[i] == key;
      changed.Add(store.Names()[i], match ? value : std::string_view(store.Values()[i]), store.Fallbacks()[i]);
    }
    store = changed;
  }

  TSettings store;
  double indexing_time = -1;  // below any duration: the schedule fits
  QString hint_text, hint_title;
  int hint_icon = 0;
  int dialog_shown = 0;
  int saved = 0;
  bool stay_on_tray = false;
  bool stay_on_tray_disabled = false;
  QString current_version;
};

}  // namespace kesta
