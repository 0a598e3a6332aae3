#pragma once

#include <QIcon>
#include <QImage>
#include <QList>
#include <QMainWindow>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>

#include "app/RecentFiles.h"
#include "app/TrayAnimation.h"

class QAction;
class QFileDialog;
class QLabel;
class QMenu;
class QProgressBar;
class QSystemTrayIcon;
class QTimer;

namespace kesta {

class OutputFolderClaims;
class TAboutBox;
class TBatchWorker;
class TDropTarget;
class TFileSource;
class IndexJob;
class TGradientStrip;
class TKestaFrameRenderer;
class TPreviewView;
class TSettingsLink;

// The program's main window: a drop area for movie files with the logo, the
// texts of the current activity, the gauge and the live preview; the menu popTray
// (also the tray icon's); the recent files; and the batch controller that indexes
// the requested files one after another.
class TfrmKestaMain : public QMainWindow {
  Q_OBJECT
public:
  // Settings is the settings dialog; AboutBox (may be null) receives the
  // program's version texts and is shown by the About action.
  TfrmKestaMain(TSettingsLink& settings, TAboutBox* about_box);
  ~TfrmKestaMain() override;

  // --- Batch controller -------------------------------------------------------
  // Indexes every file of List in order. Throws the error that ended the batch.
  void IndexFiles(QStringList list);
  // Opens and indexes one file.
  void ProcessFile(const QString& name);
  // Opens Name in the media source; true on success, an error otherwise.
  bool OpenFile(const QString& name);
  // True when the schedule fits the movie; otherwise leaves the "Out of range"
  // hint, resets the schedule to every 5 percent and returns false.
  bool CheckIndexingTime();
  // Gives the open movie's job its settings, sets it up and runs it on the worker.
  // FivePercent: the schedule fell back to every 5 percent for this movie.
  void IndexFile(IndexJob& job, bool five_percent);
  // Progress of the driver. A non-null Frame becomes the preview.
  void FrameRendererProgress(int progress, int from, const QImage& frame, const QImage& preview);
  // The idle look.
  void ShowReady();
  // A batch or a single file as a handler starts it: queued while a batch runs,
  // otherwise run at once with its error shown in a message box; then the queued
  // requests follow in order.
  void RequestIndexing(const QStringList& files);
  void RequestRecentFile(const QString& name);
  // True while a batch or a recent file is being indexed.
  bool Busy() const { return busy_; }
  // Requests that wait for the running batch.
  int QueuedRequests() const { return static_cast<int>(queue_.size()); }

  // --- Properties ---------------------------------------------------------------
  TFileSource& FileSource() { return *file_source_; }
  const QString& FileName() const { return file_name_; }
  void SetFileName(const QString& name);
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
  const QString& OperationInProgress() const { return operation_in_progress_; }
  const QString& AppShortName() const { return app_short_name_; }
  QStringList& FileList() { return file_list_; }
  const TRecentFiles& Recents() const { return recents_; }
  // The application's title: the task bar's text, which Qt adds to the window title.
  static QString ApplicationTitle();
  static void SetApplicationTitle(const QString& title);

  // --- Operations and handlers --------------------------------------------------
  void UpdateCaption();
  // Keeps the supported names of FileList; true when one is left.
  bool FilterSupportedFiles();
  void pnlDragAndDropResize();
  // Fills FileList with the dragged names and decides whether the drop is accepted.
  bool DropTargetDragAccept(const QStringList& names);
  void DropTargetDragDrop(Qt::KeyboardModifiers shift);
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
  // The Uninstall item is enabled once there is an uninstall to run.
  void SetUninstall(std::function<void()> uninstall);
  void SetExitProcess(std::function<void(int)> exit_process) { exit_process_ = std::move(exit_process); }
  // Shows the message of an error that ended a batch; a message box unless replaced.
  void SetErrorHandler(std::function<void(const QString&)> show_error) { show_error_ = std::move(show_error); }

  // The desktop session ends: a running batch finishes its frame and ends its
  // output, nothing queued runs, and the settings are saved.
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

private:
  struct Request {
    QStringList Files;
    bool Recent = false;  // one file from the recent-files menu
  };

  void CreateControls();
  void CreateActions();
  void CreateTray();
  void FillVersionTexts();
  void RunRequest(const Request& request);
  void RunNow(const Request& request);
  void ShowQueueState();
  void ShowError(const QString& message);
  void RestoreIdleAfterError();
  void SetGaugeVisible(bool visible);
  void RebuildRecentMenu();
  void ShowTrayIcon();
  bool FormCloseQuery();
  void FormClose();
  void StopBatch();
  void FormShow();
  void FormHide();

  TSettingsLink& settings_;
  TAboutBox* about_box_;
  std::function<void()> check_for_updates_;
  std::function<void()> uninstall_;
  std::function<void(int)> exit_process_;
  std::function<void(const QString&)> show_error_;

  std::unique_ptr<TFileSource> file_source_;
  TBatchWorker* worker_ = nullptr;
  // The job of the movie being indexed; null between movies.
  IndexJob* job_ = nullptr;
  // The output folders of the batch being run, so that no movie's result overwrites another's.
  OutputFolderClaims* folder_claims_ = nullptr;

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
  QFileDialog* OpenFileDlg_ = nullptr;
  QMenu* popTray_ = nullptr;
  QMenu* mnuRecentDelimiter_ = nullptr;
  QAction* actSettings_ = nullptr;
  QAction* actOpenFile_ = nullptr;
  QAction* actShow_ = nullptr;
  QAction* actHide_ = nullptr;
  QAction* actAbout_ = nullptr;
  QAction* actUninstall_ = nullptr;
  QAction* actExit_ = nullptr;

  QString file_name_;
  QString current_file_;
  QString current_message_;
  QString application_hint_;
  QString operation_in_progress_;
  QString app_short_name_;
  QStringList file_list_;
  Qt::KeyboardModifiers drop_shift_;
  TTrayAnimation animation_;
  TRecentFiles recents_;
  bool show_tv_ = false;
  bool busy_ = false;
  bool params_indexed_ = false;
  bool form_storage_loaded_ = false;
  bool quit_after_batch_ = false;
  std::deque<Request> queue_;
};

}  // namespace kesta
