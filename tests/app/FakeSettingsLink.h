/*
 * Stands in for the settings dialog so that a batch controller can run without one. A test
 * prepares stored texts through Set and flags directly in the fields; the overrides hand these
 * out, and keep what they are told in other fields for the test to compare afterwards.
 */
#pragma once

#include "app/SettingsLink.h"
#include "core/SettingKeys.h"

namespace kesta {

// The settings dialog as the main window sees it, kept in plain fields.
class FakeSettingsLink : public TSettingsLink {
public:
  // Set replaces values only under names already in the store, so the store has to be filled
  // first.
  FakeSettingsLink() { StoreFirstRunSettings(store); }

  void ShowMovieLength(const TFileSource*) override {}
  void QueueIndexEveryHint(const QString& text, const QString& title, int icon) override {
    hint_text = text;
    hint_title = title;
    hint_icon = icon;
  }
  // Title and icon keep their last values; an empty hint_text alone marks the hint as cleared.
  void ClearQueuedHint() override { hint_text.clear(); }
  void RefreshAsShown() override {}
  bool DefaultTemplateSelected() const override { return default_template; }
  void ApplyResolutionText(const QString& text) override { resolution_text = text; }
  TSettings StoreSettings() override { return store; }
  TCaptionFont CaptionFont() const override { return FirstRunCaptionFont(); }
  void ShowDialog() override { ++dialog_shown; }
  void SaveSettings() override { ++saved; }
  bool StayOnTray() const override { return stay_on_tray; }
  void DisableStayOnTray() override { stay_on_tray_disabled = true; }
  bool CheckForUpdates() const override { return true; }
  void SetCurrentVersion(const QString& version) override { current_version = version; }

  // Rebuilds the list in its old order with its fallbacks, swapping the value where the name
  // equals key. An unknown key changes nothing and raises no error.
  void Set(std::string_view key, std::string_view value) {
    TSettings changed;
    for (std::size_t i = 0; i < store.Names().size(); ++i) {
      const bool match = store.Names()[i] == key;
      changed.Add(store.Names()[i], match ? value : std::string_view(store.Values()[i]), store.Fallbacks()[i]);
    }
    // Replaced only after the loop, which still reads from the old store.
    store = changed;
  }

  TSettings store;
  bool default_template = false;
  QString resolution_text;
  QString hint_text, hint_title;
  int hint_icon = 0;
  int dialog_shown = 0;
  int saved = 0;
  bool stay_on_tray = false;
  bool stay_on_tray_disabled = false;
  QString current_version;
};

}  // namespace kesta
