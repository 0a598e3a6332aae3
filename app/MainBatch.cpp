// The batch controller of the main window: indexing a list of files one after
// another. The steps that read the settings dialog run here, on the interface
// thread, between files; opening a movie and making its frames run on the batch
// worker, while this thread keeps handling events.
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QStatusBar>

#include "app/BatchWorker.h"
#include "app/MainWindow.h"
#include "app/PreviewView.h"
#include "app/SettingsLink.h"
#include "core/Format.h"
#include "core/Globals.h"
#include "core/Rounding.h"
#include "media/FileSource.h"
#include "render/IndexJob.h"
#include "render/IndexingDriver.h"
#include "render/OutputLocation.h"

namespace kesta {
namespace {

QString Utf8(const std::string& text) { return QString::fromStdString(text); }
std::string Utf8(const QString& text) { return text.toStdString(); }

QString Plural(qsizetype count, const char* name) {
  return Utf8(PluralText(static_cast<std::int32_t>(count), name));
}

// Marks the window busy for the time of a run.
class BusyScope {
public:
  explicit BusyScope(bool& busy) : busy_(busy) { busy_ = true; }
  ~BusyScope() { busy_ = false; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

private:
  bool& busy_;
};

}  // namespace

void TfrmKestaMain::IndexFiles(QStringList list) {
  SetGaugeVisible(true);
  SetApplicationHint(QStringLiteral("Processing ") + Plural(list.size(), "file"));
  SetAnimString(QStringLiteral("02"));
  // Two movies of one batch with the same name get folders of their own.
  OutputFolderClaims claims;
  folder_claims_ = &claims;
  struct ClearClaims {
    OutputFolderClaims*& claims;
    ~ClearClaims() { claims = nullptr; }
  } clear_claims{folder_claims_};
  for (qsizetype i = 0; i < list.size(); ++i) {
    SetApplicationTitle(QStringLiteral("Kesta - Indexing %1/%2").arg(i).arg(list.size()));
    statusBar()->showMessage(QStringLiteral("Indexing %1/%2 - %3").arg(i + 1).arg(list.size()).arg(list[i]));
    ProcessFile(list[i]);
  }
  ShowReady();
  SetApplicationHint(QStringLiteral("Processed ") + Plural(list.size(), "file"));
}

void TfrmKestaMain::ProcessFile(const QString& name) {
  TKestaFrameRenderer driver;
  IndexJob job(*file_source_, driver);
  job_ = &job;
  struct ClearJob {
    IndexJob*& job;
    ~ClearJob() { job = nullptr; }
  } clear_job{job_};
  SetCurrentFile(name);
  SetCurrentMessage(QStringLiteral("Processing..."));
  SetFileName(name);
  settings_.ShowMovieLength(file_source_.get());
  SetCurrentMessage(QStringLiteral("Indexing about %1 of movie every %2 %3")
                        .arg(Utf8(file_source_->FileInfo().DurationInWords()), settings_.IndexEveryCountText(),
                             settings_.IndexEveryUnitText()));
  const bool five_percent = !CheckIndexingTime();
  if (five_percent) actSettingsExecute();
  IndexFile(job, five_percent);
  QCoreApplication::processEvents();
}

bool TfrmKestaMain::OpenFile(const QString& name) {
  operation_in_progress_ = QStringLiteral("Opening");
  // Analysing a movie and building its graph read the file, which can take a
  // while on a large or remote one; the window stays alive meanwhile.
  IndexJob& job = *job_;
  const std::filesystem::path path = std::filesystem::path(Utf8(name));
  worker_->RunAndWait([&job, &path] { job.Open(path, false); });
  operation_in_progress_.clear();
  file_name_ = Utf8(file_source_->FileName().string());
  return true;
}

bool TfrmKestaMain::CheckIndexingTime() {
  const TFileInfo& info = file_source_->FileInfo();
  const double time = settings_.CalculatedIndexingTime(info.DurationInSeconds(), info.FrameRate());
  if (time < info.DurationInSeconds()) {
    settings_.ClearQueuedHint();
    return true;
  }
  SetAnimString(QStringLiteral("4A4A4A44444"));
  const QString text = Utf8(FormatText(
      "The Calculated Indexing time of ~%.2f sec. exceeds the file time.\n\n"
      "We will index the movie on every 5th percent of his duration.\n"
      "In this case you will get about 20 items for each movie.\n\n"
      "You can still adjust the index time, but consider using a value smaller than the length of the movie",
      {time}));
  settings_.QueueIndexEveryHint(text, QStringLiteral("Out of range"), 3);
  settings_.ResetScheduleToFivePercent();
  settings_.RefreshAsShown();
  return false;
}

void TfrmKestaMain::IndexFile(IndexJob& job, bool five_percent) {
  const TFileInfo& info = job.Facts();
  const QString full_name = Utf8(info.FullFileName());
  SetApplicationHint(QStringLiteral("Loading ") + full_name);
  if (recents_.Add(full_name)) RebuildRecentMenu();

  // The job runs on its own copies of the font and the settings, so the dialog
  // stays free to change while the frames are made. The movie's shown size is
  // the job's data; the dialog only shows it.
  const bool shown_size = settings_.DefaultTemplateSelected();
  job.SetSettings(settings_.StoreSettings(), MovieOverrides{.ShownSize = shown_size, .FivePercentSchedule = five_percent});
  if (shown_size) {
    settings_.ApplyResolutionText(
        QStringLiteral("%1x%2-%3").arg(info.DisplayWidth()).arg(info.DisplayHeight()).arg(Utf8(info.RootFileName())));
  }
  const IndexJobSetup setup{.Font = settings_.CaptionFont(), .Claims = folder_claims_, .CustomFolder = {}};
  // Setting up reads the caption font through fontconfig, which can take a while the first time.
  worker_->RunAndWait([&job, &setup] { job.Setup(setup); });
  SetShowTV(true);
  SetApplicationHint(QStringLiteral("Rendering ") + full_name);
  worker_->Execute(job);
  SetShowTV(false);
  // A movie readable only in part keeps the frames made before the damage; the batch goes on.
  if (!job.Outcome().Warning.empty()) statusBar()->showMessage(full_name + QStringLiteral(": ") + Utf8(job.Outcome().Warning));
}

void TfrmKestaMain::FrameRendererProgress(int progress, int from, const QImage& frame, const QImage& preview) {
  if (!frame.isNull()) imgPreview_->SetFrame(frame, preview);
  const auto percent = static_cast<int>(Round(static_cast<double>(progress) / from * 100));
  pbarFiles_->setValue(percent);
  if (percent % 5 == 0) SetApplicationTitle(QStringLiteral("Kesta - Indexing: %1%").arg(percent));
}

void TfrmKestaMain::ShowReady() {
  SetCurrentFile(QStringLiteral("Drag and Drop other movies here..."));
  SetCurrentMessage(
      QStringLiteral("Mouse-Right-Click to access other functions.\nPress Alt+M key to minimize to tray\n"
                     "Press Alt-X key to exit."));
  SetGaugeVisible(false);
  SetApplicationTitle(QStringLiteral("Kesta Video Indexer"));
  SetAnimString(QStringLiteral("0"));
}

// --- Requests ---------------------------------------------------------------------------------

void TfrmKestaMain::RequestIndexing(const QStringList& files) { RunRequest(Request{files, false}); }

void TfrmKestaMain::RequestRecentFile(const QString& name) { RunRequest(Request{QStringList{name}, true}); }

void TfrmKestaMain::RunRequest(const Request& request) {
  if (busy_) {
    // A request made while a batch runs waits for it: the batch owns the source
    // and walks its own list until it ends.
    queue_.push_back(request);
    ShowQueueState();
    return;
  }
  RunNow(request);
  while (!quit_after_batch_ && !queue_.empty()) {
    const Request next = queue_.front();
    queue_.pop_front();
    ShowQueueState();
    RunNow(next);
  }
  if (quit_after_batch_) {
    // Stopped for the end of the program or the session: what waited is dropped.
    queue_.clear();
    ShowQueueState();
    quit_after_batch_ = false;
  }
}

void TfrmKestaMain::RunNow(const Request& request) {
  BusyScope busy(busy_);
  worker_->ClearStop();
  try {
    if (request.Recent) {
      ProcessFile(request.Files.first());
      ShowReady();
    } else {
      IndexFiles(request.Files);
    }
  } catch (const TBatchStopped&) {
    // The program or the session is ending; the renderer has ended its output already.
    RestoreIdleAfterError();
  } catch (const std::exception& error) {
    RestoreIdleAfterError();
    ShowError(Utf8(std::string(error.what())));
  }
}

void TfrmKestaMain::ShowQueueState() {
  const auto waiting = static_cast<int>(queue_.size());
  lblQueued_->setText(waiting == 1 ? QStringLiteral("1 batch waiting") : QStringLiteral("%1 batches waiting").arg(waiting));
  lblQueued_->setVisible(waiting > 0);
}

void TfrmKestaMain::RestoreIdleAfterError() {
  operation_in_progress_.clear();
  SetShowTV(false);
  ShowReady();
}

void TfrmKestaMain::ShowError(const QString& message) {
  if (show_error_) {
    show_error_(message);
  } else {
    QMessageBox::critical(this, ApplicationTitle(), message);
  }
}

}  // namespace kesta
