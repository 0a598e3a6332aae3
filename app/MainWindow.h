#pragma once

#include <QIcon>
#include <QImage>
#include <QList>
#include <QMainWindow>
#include <QMessageBox>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "app/DropPanelLayout.h"
#include "app/OpenFileDialog.h"
#include "app/RecentFiles.h"
#include "app/TrayAnimation.h"

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QSystemTrayIcon;
class QTimer;

namespace kesta {

class BatchController;
class TAboutBox;
class TDropTarget;
class TFileSource;
class TGradientStrip;
class TPreviewView;
class TSettingsLink;

// The program's main window: a drop area for movie files with the logo, the
// texts of the current activity, the gauge and the live preview; the menu popTray
// (also the tray icon's) and the recent files. It hands every request to the
// batch controller and shows what the controller reports.
class TfrmKestaMain : public QMainWindow {
  Q_OBJECT
public:
  // Settings is the settings dialog; AboutBox (may be null) receives the
  // program's version texts and is shown by the About action.
  TfrmKestaMain(TSettingsLink& settings, TAboutBox* about_box);
  ~TfrmKestaMain() override;

  // The batch controller: every indexing request goes to it.
  BatchController& Batch() { return *batch_; }
  // A batch from a drop, the Open dialog, the recent files, the command line or a second program.
  void RequestIndexing(const QStringList& files);
  // Progress of the driver. A non-null Frame becomes the preview.
  void FrameRendererProgress(int progress, int from, const QImage& frame, const QImage& preview);
  // The idle look.
  void ShowReady();
  // "Stop Indexing": the running batch ends after its current frame, nothing queued runs.
  void actStopExecute();

  // --- Properties ---------------------------------------------------------------
  const QString& FileName() const { return file_name_; }
  const QString& CurrentFile() const { return current_file_; }
  void SetCurrentFile(const QString& text);
  const QString& CurrentMessage() const { return current_message_; }
  void SetCurrentMessage(const QString& text);
  bool ShowTV() const { return show_tv_; }
  void SetShowTV(bool value);
  const QString& ApplicationHint() const { return application_hint_; }
  void SetApplicationHint(const QString& text);
  const QString& AnimString() const { return animation_.AnimString(); }
  void SetAnimString(const QString& pattern);
  int AnimPos() const { return animation_.AnimPos(); }
  void SetAnimPos(int position);
  // The icon of trayIcons the tray shows.
  int TrayIconIndex() const { return animation_.IconIndex(); }
  const QString& AppShortName() const { return app_short_name_; }
  QStringList& FileList() { return file_list_; }
  const TRecentFiles& Recents() const { return recents_; }
  // The application's title is the main window's own title: what the task bar
  // and the window manager show.
  QString ApplicationTitle() const { return windowTitle(); }
  void SetApplicationTitle(const QString& title) { setWindowTitle(title); }

  // --- Operations and handlers --------------------------------------------------
  void UpdateCaption();
  // Keeps the supported names of FileList; true when one is left.
  bool FilterSupportedFiles();
  void pnlDragAndDropResize();
  // Fills FileList with the dragged names and decides whether the drop is accepted.
  bool DropTargetDragAccept(const QStringList& names);
  void DropTargetDragDrop(Qt::KeyboardModifiers shift);
  // The drag left the window: the text shown before it comes back.
  void DropTargetDragLeave();
  void dropTimerTimer();
  void animTimerTimer();
  void tmrUpdatesTimer();
  // Starts the update timer again: a check follows after its interval.
  void EnableUpdateTimer();
  void tmrParamsTimer();
  void RecentsManagerClick(const QString& name);
  void actOpenFileExecute();
  void actSettingsExecute();
  void actAboutExecute();
  void actShowExecute();
  void actHideExecute();
  void actExitExecute();
  void actUninstallExecute();

  // Hooks for the update check, the uninstall and the end of the process, set by start-up.
  void SetCheckForUpdates(std::function<void()> check) { check_for_updates_ = std::move(check); }
  // The Uninstall item is enabled once there is an uninstall to run; Where
  // (its tooltip and status tip) says where the program is installed.
  void SetUninstall(std::function<void()> uninstall, const QString& where);
  void SetExitProcess(std::function<void(int)> exit_process) { exit_process_ = std::move(exit_process); }
  // Shows the messages of a batch's end (its failed movies) and other errors; a message box unless replaced.
  void SetErrorHandler(std::function<void(const QString&)> show_error) { show_error_ = std::move(show_error); }

  // The desktop session ends: a running batch finishes its frame and ends its
  // output, nothing queued runs, and the settings are saved; nothing is asked.
  void EndSession();

  // Reads and writes the window's stored values and recent files ("MainForm").
  void LoadFormStorage();
  void SaveFormStorage();

protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void CreateControls();
  void CreateActions();
  void CreateTray();
  void FillVersionTexts();
  void ConnectBatch();
  void ShowBatchStarted(int count);
  void ShowFileStarted(int index, int count, const QString& name);
  void ShowFileOpened(const QString& name);
  void ShowFileDone(const QString& full_name, const QString& warning);
  void ShowBatchReport(const QString& status, const QString& message, bool failed);
  void ShowBatchEnded(int count, bool completed);
  void ShowQueueState(int waiting);
  void ShowError(const QString& message, QMessageBox::Icon icon = QMessageBox::Critical);
  // Asks whether a running batch may be stopped for the end of the program
  // (true when idle); when it may, the window goes and the batch ends.
  bool StopForQuit();
  // The window and the tray icon go at once, before the batch's last frame is done.
  void HideForQuit();
  // The idle texts once a batch ended.
  static QString ReadyMessage();
  // The panel's content with the detail label showing Detail, with or without the gauge.
  DropPanelContent PanelContent(int message_width, const QString& detail, bool gauge) const;
  // The window never gets smaller than its texts need.
  void SetMinimumPanelSize();
  // Shows Text in the status bar, fitted to the bar's width by shortening
  // Parts (names or folders within it) in the middle, or the whole text when no
  // part is named; the bar's tooltip holds it whole.
  void ShowStatus(const QString& text, const QStringList& parts = {});
  void ElideStatus();
  // Elides the status text again for a new width, unless another message replaced it.
  void RefitStatus();
  void SetGaugeVisible(bool visible);
  void RebuildRecentMenu();
  void ShowTrayIcon();
  bool FormCloseQuery();
  void FormClose();
  void FormShow();
  void FormHide();

  TSettingsLink& settings_;
  TAboutBox* about_box_;
  std::function<void()> check_for_updates_;
  std::function<void()> uninstall_;
  std::function<void(int)> exit_process_;
  std::function<void(const QString&)> show_error_;

  BatchController* batch_ = nullptr;

  QWidget* pnlDragAndDrop_ = nullptr;
  TGradientStrip* JvGradient_ = nullptr;
  QLabel* imgLogo_ = nullptr;
  QLabel* lblMessage_ = nullptr;
  QProgressBar* pbarFiles_ = nullptr;
  QLabel* lblMessageDetail_ = nullptr;
  TPreviewView* imgPreview_ = nullptr;
  QLabel* lblQueued_ = nullptr;
  QSystemTrayIcon* tray_ = nullptr;
  QList<QIcon> trayIcons_;
  QTimer* animTimer_ = nullptr;
  QTimer* dropTimer_ = nullptr;
  QTimer* tmrUpdates_ = nullptr;
  QTimer* tmrParams_ = nullptr;
  TDropTarget* DropTarget_ = nullptr;
  TOpenFileDialog open_dialog_{this};
  QMenu* popTray_ = nullptr;
  QMenu* mnuRecentDelimiter_ = nullptr;
  QAction* actSettings_ = nullptr;
  QAction* actOpenFile_ = nullptr;
  QAction* actShow_ = nullptr;
  QAction* actHide_ = nullptr;
  QAction* actAbout_ = nullptr;
  QAction* actUninstall_ = nullptr;
  QAction* actExit_ = nullptr;
  QAction* actStop_ = nullptr;

  QString file_name_;
  QString current_file_;
  QString current_message_;
  QString application_hint_;
  QString app_short_name_;
  QStringList file_list_;
  // The detail text a drag replaced, shown again when it leaves or drops.
  std::optional<QString> message_before_drag_;
  QString status_text_;
  QStringList status_parts_;
  QString status_shown_;
  // The running batch: the file being indexed (from 0) of how many, the last
  // status text of a file (its start, or what the user should know of it),
  // the files done and what the user should know of them.
  int batch_file_ = 0;
  int batch_count_ = 0;
  QString file_status_;
  int files_done_ = 0;
  QStringList batch_notes_;
  Qt::KeyboardModifiers drop_shift_;
  TTrayAnimation animation_;
  TRecentFiles recents_;
  bool show_tv_ = false;
  bool params_indexed_ = false;
  bool form_storage_loaded_ = false;
};

}  // namespace kesta
