#pragma once

#include <functional>
#include <memory>

#include <QDialog>
#include <QPointer>
#include <QUrl>

#include "core/Settings.h"
#include "graphics/CaptionFont.h"
#include "settings/BalloonHint.h"
#include "settings/EditLimits.h"

class QCheckBox;
class QColor;
class QComboBox;
class QFontDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace kesta {

class HttpClient;
class SelfUpdater;
class TColorButton;
class TFileSource;
class TFormStorage;
class TWatermarkSample;
class UpdateChecker;

// Where the self-update gets the new program, what it replaces and how the
// new program takes over. The dialog starts with DefaultUpdateTarget(); tests
// give their own server, program copy, key and restart.
struct TUpdateTarget {
  QUrl BaseUrl;          // the update server's base address (lastversion.txt lies below it); empty: none
  QString Program;       // the program file the update replaces
  QString PublicKeyHex;  // the publisher's key every update must be signed with
  // Runs after the user confirmed the update: starts the new program and ends
  // this process. When it throws, the previous program is put back under its
  // name, the error is shown and the program keeps running.
  std::function<void(const QString& program)> Restart;
  // Installed by a package manager, which brings the updates: the check still
  // runs and names a newer version, but the program never replaces itself.
  bool PackageManaged = false;
};

// The configured server, the running program, the built-in key, a restart
// that starts the program without arguments and ends this process with exit
// code 0, and package management as the build was made (kDistributionPackage).
TUpdateTarget DefaultUpdateTarget();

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
  // Refills Settings() with the 26 setting keys, each read from its control now.
  void StoreSettings();
  TSettings& Settings() { return settings_; }

  // Puts a text of the form width "x" height "-" name into the width and height
  // fields (each meets its range check); with "Default" selected they stay disabled.
  void ApplyResolutionText(const QString& text);
  // Applies the selected resolution template to the width and height fields.
  void FillResolution();
  // Shows the movie's length, or "?" without a source.
  void ShowMovieLength(const TFileSource* source);
  // Seconds between two captures as the schedule fields give them; 0 when the count is no number.
  double CalculatedIndexingTime(double duration, double frame_rate) const;
  // Count "5", unit "Percent"; the count meets its range check.
  void ResetScheduleToFivePercent();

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

  // --- Update check and self-update ---
  // Asks the update server for its version file; the group shows the outcome,
  // and a newer version brings the dialog up on "Other" with its hint.
  void CheckForUpdates();
  // The message in red with "Retry" beside it.
  void ShowUpdateError(const QString& message);
  void ShowCheckFailed();
  void ShowDownloadFailed();
  // Shows or hides the update button.
  void SetUpdateAvailable(bool value);
  bool UpdateAvailable() const { return update_available_; }
  // The version the update button offers.
  void SetNewVersion(const QString& version) { new_version_ = version; }
  const QString& NewVersion() const { return new_version_; }
  // The last version file's "VERSION" and "FILE" values.
  QString LatestVersion() const;
  QString UpdateFileName() const;
  // The file the last self-update downloaded, and the size announced for the running transfer.
  const QString& DownloadName() const { return download_name_; }
  qint64 DownloadSize() const { return download_size_; }
  // An empty BaseUrl means the build has no update server: the group says so,
  // "Check for Updates" is disabled and no check runs. A package-managed
  // target shows lblPackageUpdates.
  void SetUpdateTarget(TUpdateTarget target);
  bool UpdatesSetUp() const { return !update_target_.BaseUrl.isEmpty(); }

  TEditLimits& EditLimits() { return edit_limits_; }
  const QString DefaultResolution = QStringLiteral("320x240-Default");

  // The controls, named as their objectName; other windows read some of them directly.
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
  QGroupBox* gbUpdateInfo;
  QLabel* lblUpToDate;
  QLabel* lblDownloadMsg;
  QPushButton* btnRetry;
  QPushButton* btnUpdateTo;
  QProgressBar* pbUpdate;
  QPushButton* btnCancelUpdate;  // beside the bar while the self-update runs
  QLabel* lblPackageUpdates;
  QGroupBox* gbReleaseNotes;
  QPlainTextEdit* memReleaseNotes;
  // Components without a window
  TBalloonHint* balloon;
  QFontDialog* FontDialog;
  HttpClient* http;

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
  void BuildIndexingPage();
  void BuildOutputPage();
  void BuildOtherPage();
  void FillControlsFromSettingKeys();
  void ConnectHandlers();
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
  void btnRetryClick();
  void btnUpdateToClick();
  void httpWorkBegin(qint64 announced_bytes);
  void httpWork(qint64 bytes_so_far);
  void httpWorkEnd();
  void EditChange(QLineEdit* sender);

  void SetAvoidanceVisible(bool value);
  void UpdateStackInPages(int position);
  void SetWatermarkEnabled(bool value);
  void SetResolutionFieldsEnabled(bool value);
  void ParseResolution(const QString& text);
  QWidget* PageOf(QWidget* control) const;
  std::string ControlValue(std::string_view control_name) const;
  void ConnectUpdates();
  void SetDownloadMessage(const QString& text, const QColor& colour);
  void ShowReleaseNotes(const QStringList& notes);
  void ShowUpToDate(const QString& latest_version);
  void ShowNewVersion(const QString& latest_version);
  void FinishUpdate(const QString& version, const QString& program);
  void EndSelfUpdate();
  void ShowUpdatesSetUp();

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
  UpdateChecker* checker_;
  SelfUpdater* updater_;
  TUpdateTarget update_target_;
  QString new_version_;
  QString download_name_;
  qint64 download_size_ = 0;
  bool update_available_ = false;
  // An update replaced the program in this run: the running program is the
  // backup now, so the update button stays disabled until a restart.
  bool program_replaced_ = false;
};

}  // namespace kesta
