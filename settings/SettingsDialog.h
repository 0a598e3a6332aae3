#pragma once

#include <memory>

#include <QDialog>
#include <QPointer>

#include "core/Settings.h"
#include "graphics/CaptionFont.h"
#include "settings/BalloonHint.h"
#include "settings/EditLimits.h"
#include "settings/UpdateGroup.h"

class QCheckBox;
class QColor;
class QComboBox;
class QFontDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTabWidget;

namespace kesta {

class TColorButton;
class TFileSource;
class TFormStorage;
class TWatermarkSample;

// The settings dialog: its controls are the settings. It is created once,
// restores the persisted values in LoadSettings, copies its controls into its
// settings store before each movie (StoreSettings) and writes them back to
// the storage each time it closes and when it is destroyed.
class TfrmSettings : public QDialog {
  Q_OBJECT
public:
  explicit TfrmSettings(QWidget* parent = nullptr);
  ~TfrmSettings() override;

  // Restores the persisted properties, size, position and active control (once, at start-up).
  void LoadSettings();
  // Writes the dialog's properties and placement to the storage now.
  void SaveSettings();
  // Refills Settings() with the 31 setting keys, each read from its control now.
  void StoreSettings();
  TSettings& Settings() { return settings_; }

  // Puts a text of the form width "x" height "-" name into the width and height
  // fields (each meets its range check); with "Default" selected they stay disabled.
  void ApplyResolutionText(const QString& text);
  // Applies the selected resolution template to the width and height fields.
  void FillResolution();
  // Shows the movie's length, or "?" without a source.
  void ShowMovieLength(const TFileSource* source);

  // A balloon hint to show at every showing of the dialog until ClearQueuedHint.
  // Switches to the control's page at once.
  void QueueHint(QWidget* control, const QString& text, const QString& title, TBalloonIcon icon);
  void ClearQueuedHint() { hint_queued_ = false; }
  bool HintQueued() const { return hint_queued_; }
  void ShowQueuedHint();
  // Switches to the control's page and shows a balloon at it for time_ms milliseconds.
  void ShowBalloonHint(QWidget* control, const QString& text, int time_ms, const QString& title, TBalloonIcon icon);

  // Brings the derived state up to date and shows a queued hint; runs when the
  // dialog is shown and may be called while it is hidden.
  void FormShow();

  // The caption font of the program: the watermark sample's font and colour.
  TCaptionFont CaptionFont() const;

  // --- Questions of the main window and its batch ---
  // Leaves a hint at the count field for the dialog's next showing.
  void QueueIndexEveryHint(const QString& text, const QString& title, TBalloonIcon icon);
  // True while the resolution template "Default" (the first) is selected.
  bool DefaultTemplateSelected() const;
  // "Close Minimizes on Tray".
  bool StayOnTray() const;
  // Without a notification area: unticks the close-to-tray box and hides it with its label.
  void DisableStayOnTray();
  // "Check for Updates".
  bool CheckForUpdatesTicked() const;
  // The program's version: shown, and compared by the update check.
  void SetCurrentVersion(const QString& version);

  // --- Update check and self-update (the group gbUpdateInfo does the work) ---
  // Asks the update server for its version file; a newer version brings the
  // dialog up on "Other" with its hint at the update button.
  void CheckForUpdates();
  // The update server, the program to replace and how it restarts; a
  // package-managed target shows lblPackageUpdates, one without a server
  // disables "Check for Updates".
  void SetUpdateTarget(TUpdateTarget target);

  TEditLimits& EditLimits() { return edit_limits_; }
  const QString DefaultResolution = QStringLiteral("320x240-Default");

  // The controls, named as their objectName. Other windows ask the dialog the
  // questions above instead of reading controls; the dialog's tests reach them here.
  QTabWidget* pages;
  QWidget* TabSheet2;  // "Indexing"
  QWidget* TabSheet1;  // "Output"
  QWidget* TabSheet3;  // "Other"
  // Indexing
  QGroupBox* GroupBox1;
  QLabel* Label1;
  QLabel* lblMovieLength;
  QLabel* Label4;
  QLineEdit* edIndexEveryCount;
  QComboBox* cbIndexEveryUnit;
  QLabel* Label10;
  QCheckBox* cbRandom;
  QLabel* lblSkipBlankFrames;
  QCheckBox* cbSkipBlankFrames;
  QCheckBox* cbLeaveOutBlankFrames;
  QCheckBox* chkQuickLook;
  QLabel* Label5;
  QCheckBox* cbAvoidStartEnd;
  QLabel* lblAvoid1;
  QLineEdit* edtAvoidance;
  QLabel* lblAvoid2;
  QGroupBox* GroupBox2;
  QPlainTextEdit* memDescr;
  // Output
  QGroupBox* GroupBox9;
  QComboBox* cbRenderer;
  // Sets the controls to the contact-sheet settings (core/SettingProfiles.h).
  QPushButton* btnContactSheet;
  QLabel* Label6;
  QComboBox* cbIndexLocation;
  QGroupBox* GroupBox8;
  QLabel* Label11;
  QLineEdit* edtThumbSize;
  QLineEdit* edtThumbWidth;
  QComboBox* cbThumbnailSizeType;
  QLabel* Label20;
  QComboBox* cbResampler;
  QGroupBox* GroupBox7;
  QLabel* Label3;
  QLineEdit* edWidth;
  QLabel* Label2;
  QLineEdit* edHeight;
  QComboBox* cbResolutionTemplates;
  QLabel* Label9;
  QComboBox* cbFileType;
  QLabel* Label13;
  QComboBox* cbOutputQuality;
  QGroupBox* GroupBox6;
  QLabel* Label12;
  QLineEdit* edtPicturesPerRow;
  QLabel* Label15;
  QLineEdit* edtRowsPerPage;
  QLabel* Label16;
  TColorButton* collageBackColor;
  QWidget* pnlStackInPages;
  QLabel* Label14;
  QCheckBox* cbCollage;
  QCheckBox* cbCollageHeader;
  QCheckBox* cbCollageTimes;
  // Other
  QGroupBox* GroupBox5;
  QLabel* Label18;
  QCheckBox* cbActivateWatermark;
  QLineEdit* edtWatermark;
  QPushButton* btnFont;
  TColorButton* FontColor;
  QGroupBox* gbSample;
  TWatermarkSample* lblWatermarkSample;
  QLabel* lblPosition;
  QComboBox* cbWatermarkPosition;
  QLabel* Label19;
  QComboBox* cbFrameCounterWatermark;
  QGroupBox* GroupBox3;
  QLabel* Label22;
  QCheckBox* cbCheckForUpdates;
  QLabel* Label21;
  QCheckBox* cbStayOnTray;
  QLabel* Label17;
  QLabel* lblCurrentVersion;
  TUpdateGroup* gbUpdateInfo;
  QLabel* lblPackageUpdates;
  QGroupBox* gbReleaseNotes;
  QPlainTextEdit* memReleaseNotes;
  // Components without a window
  TBalloonHint* balloon;
  QFontDialog* FontDialog;

signals:
  // The main window's update timer should run again: a check follows about 2 s later.
  void UpdateTimerRequested();

protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void FormCreate();
  // The minimum size the pages need, bounded by the screen's free area.
  void FitToScreen();
  void BuildIndexingPage();
  void BuildOutputPage();
  void BuildOtherPage();
  void BuddyLabels();
  void FillControlsFromSettingKeys();
  void ConnectHandlers();
  void KeepEnterAwayFromButtons();
  void AddEditLimits();

  void FormClose();
  void FormDeactivate();
  void pagesChange(int index);
  void cbAvoidStartEndClick();
  void cbRendererChange();
  void cbThumbnailSizeTypeChange();
  void cbActivateWatermarkClick();
  void btnFontClick();
  void lblWatermarkSampleClick();
  void FontColorColorChange();
  void cbResolutionTemplatesChange();
  void cbCheckForUpdatesClick();
  void btnContactSheetClick();
  void EditChange(QLineEdit* sender);

  void SetAvoidanceVisible(bool value);
  void UpdateStackInPages(int position);
  void SetWatermarkEnabled(bool value);
  void SetResolutionFieldsEnabled(bool value);
  void ParseResolution(const QString& text);
  QWidget* PageOf(QWidget* control) const;
  std::string ControlValue(std::string_view control_name) const;
  // Shows a stored text in its control, as ControlValue reads it back.
  void SetControlValue(std::string_view control_name, std::string_view text);
  void ConnectUpdates();
  void ShowReleaseNotes(const QStringList& notes);
  void ShowNewVersionHint();

  QScrollArea* scroller_;
  TSettings settings_;
  TEditLimits edit_limits_;
  std::unique_ptr<TFormStorage> form_storage_;
  bool restoring_ = false;
  bool shown_before_ = false;
  bool hint_queued_ = false;
  QPointer<QWidget> queued_hint_control_;
  QString queued_hint_text_;
  QString queued_hint_title_;
  TBalloonIcon queued_hint_icon_ = TBalloonIcon::None;
};

}  // namespace kesta
