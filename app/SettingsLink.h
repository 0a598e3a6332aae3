#pragma once

#include <QString>

#include "core/Settings.h"
#include "graphics/CaptionFont.h"

namespace kesta {

class TFileSource;

// What the main window and its batch need from the settings dialog: showing
// what the indexing job decided (the movie's length, the hint, the size it
// used), storing the settings a movie is indexed with, and the application
// options. It decides nothing, and a decision the job made for one movie (a
// schedule that fell back) never changes the user's settings. Everything runs on the interface thread.
class TSettingsLink {
public:
  virtual ~TSettingsLink() = default;

  // Shows the movie's length in the dialog (the source may be null).
  virtual void ShowMovieLength(const TFileSource* source) = 0;
  // Leaves a hint at the count field, shown at the dialog's next showing (icon 3 error, 4 information).
  virtual void QueueIndexEveryHint(const QString& text, const QString& title, int icon) = 0;
  virtual void ClearQueuedHint() = 0;
  // Runs the dialog's show handler without showing it: dependent controls and the queued hint.
  virtual void RefreshAsShown() = 0;
  // True while the resolution template "Default" (the first) is selected.
  virtual bool DefaultTemplateSelected() const = 0;
  // A template text "WIDTHxHEIGHT-NAME" into the width and height fields.
  virtual void ApplyResolutionText(const QString& text) = 0;
  // Copies the controls into the dialog's store and returns a copy of it, which
  // a run can read while the dialog stays usable.
  virtual TSettings StoreSettings() = 0;
  // The caption font of the watermark sample.
  virtual TCaptionFont CaptionFont() const = 0;

  // Shows the dialog without making it modal.
  virtual void ShowDialog() = 0;
  // Writes the persisted settings.
  virtual void SaveSettings() = 0;
  // "Close Minimizes on Tray".
  virtual bool StayOnTray() const = 0;
  // Unticks and hides the close-to-tray box (no notification area).
  virtual void DisableStayOnTray() = 0;
  // "Check for Updates".
  virtual bool CheckForUpdates() const = 0;
  // The program's version, shown in the dialog and compared by the update check.
  virtual void SetCurrentVersion(const QString& version) = 0;
};

}  // namespace kesta
