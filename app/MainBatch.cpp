// How the main window shows a batch: each signal of the batch controller
// becomes the texts, the gauge, the title, the tray hint and the preview.
#include <QMessageBox>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QSystemTrayIcon>

#include "app/BatchController.h"
#include "app/MainWindow.h"
#include "app/PreviewView.h"
#include "app/SupportedFiles.h"
#include "core/Globals.h"
#include "core/Rounding.h"

namespace kesta {
namespace {

QString Plural(int count, const char* name) { return QString::fromStdString(PluralText(count, name)); }

}  // namespace

void TfrmKestaMain::ConnectBatch() {
  BatchController* batch = batch_;
  connect(batch, &BatchController::BatchStarted, this, &TfrmKestaMain::ShowBatchStarted);
  connect(batch, &BatchController::FileStarted, this, &TfrmKestaMain::ShowFileStarted);
  connect(batch, &BatchController::FileOpened, this, &TfrmKestaMain::ShowFileOpened);
  connect(batch, &BatchController::FileDescribed, this, &TfrmKestaMain::SetCurrentMessage);
  connect(batch, &BatchController::ScheduleFellBack, this, [this] {
    SetAnimString(QStringLiteral("4A4A4A44444"));
    actSettingsExecute();
  });
  connect(batch, &BatchController::FileLoading, this, [this](const QString& full_name) {
    SetApplicationHint(QStringLiteral("Loading ") + full_name);
    if (recents_.Add(full_name)) RebuildRecentMenu();
  });
  connect(batch, &BatchController::FileRendering, this, [this](const QString& full_name) {
    SetShowTV(true);
    SetApplicationHint(QStringLiteral("Rendering ") + full_name);
  });
  connect(batch, &BatchController::FrameProgress, this,
          [this](int progress, int from, const QImage& frame, const QImage& preview) {
            FrameRendererProgress(progress, from, frame, preview);
            if (!frame.isNull()) batch_->PreviewTaken();
          });
  connect(batch, &BatchController::FileDone, this, &TfrmKestaMain::ShowFileDone);
  // A failed movie never ends the batch: its reason shows now and again, with the others', at the end.
  connect(batch, &BatchController::FileFailed, this,
          [this](const QString&, const QString& message) { ShowStatus(message.section(QLatin1Char('\n'), 0, 0)); });
  connect(batch, &BatchController::FileNoted, this, [this](const QString& text) { ShowStatus(text); });
  connect(batch, &BatchController::BatchReported, this, &TfrmKestaMain::ShowBatchReport);
  // The worker may need seconds for the frame it is making: the window says at once that the stop was heard.
  connect(batch, &BatchController::Stopping, this, [this](const QString& text) {
    SetCurrentMessage(text);
    ShowStatus(text);
  });
  connect(batch, &BatchController::Stopped, this, &TfrmKestaMain::ShowStatus);
  connect(batch, &BatchController::BatchEnded, this, &TfrmKestaMain::ShowBatchEnded);
  connect(batch, &BatchController::QueueLengthChanged, this, &TfrmKestaMain::ShowQueueState);
}

void TfrmKestaMain::RequestIndexing(const QStringList& files) { batch_->Request(files); }

void TfrmKestaMain::actStopExecute() { batch_->Stop(); }

void TfrmKestaMain::ShowBatchStarted(int count) {
  files_done_ = 0;
  batch_notes_.clear();
  SetGaugeVisible(true);
  pbarFiles_->setValue(0);
  actStop_->setVisible(true);
  SetApplicationHint(QStringLiteral("Processing ") + Plural(count, "file"));
  SetAnimString(QStringLiteral("02"));
}

void TfrmKestaMain::ShowFileStarted(int index, int count, const QString& name) {
  batch_file_ = index;
  batch_count_ = count;
  // The title counts files as the status bar does, 1/2 while the first of two
  // runs, until the batch ends: the percentages follow the count.
  SetApplicationTitle(QStringLiteral("Kesta - Indexing %1/%2").arg(index + 1).arg(count));
  file_status_ = QStringLiteral("Indexing %1/%2 - %3").arg(index + 1).arg(count).arg(name);
  ShowStatus(file_status_, {name});
  SetCurrentFile(name);
  SetCurrentMessage(QStringLiteral("Processing..."));
}

// The caption names the movie once the batch is over (ShowReady): while it
// runs, the title says which file of the batch is being indexed.
void TfrmKestaMain::ShowFileOpened(const QString& name) { file_name_ = name; }

void TfrmKestaMain::ShowFileDone(const QString& full_name, const QString& warning) {
  SetShowTV(false);
  ++files_done_;
  if (warning.isEmpty()) return;
  batch_notes_ << FilePart(full_name) + QStringLiteral(": ") + warning;
  file_status_ = full_name + QStringLiteral(": ") + warning;
  ShowStatus(file_status_, {full_name});
}

void TfrmKestaMain::ShowBatchReport(const QString& status, const QString& message, bool failed) {
  if (!status.isEmpty()) ShowStatus(status);
  if (!message.isEmpty()) ShowError(message, failed ? QMessageBox::Critical : QMessageBox::Information);
}

void TfrmKestaMain::ShowBatchEnded(int count, bool completed) {
  SetShowTV(false);
  actStop_->setVisible(false);
  ShowReady();
  if (completed) SetApplicationHint(QStringLiteral("Processed ") + Plural(count, "file"));
  // Unless a stop or a failure has said its own words since the last file's,
  // the bar tells how the batch ended and what the user should know of its movies.
  if (status_text_ == file_status_) {
    QString summary = completed ? QStringLiteral("Processed ") + Plural(count, "file")
                                : QStringLiteral("Indexed %1 of %2").arg(files_done_).arg(Plural(count, "file"));
    if (!batch_notes_.isEmpty()) summary += QStringLiteral(" - ") + batch_notes_.join(QStringLiteral("; "));
    ShowStatus(summary);
  }
}

void TfrmKestaMain::FrameRendererProgress(int progress, int from, const QImage& frame, const QImage& preview) {
  if (!frame.isNull()) imgPreview_->SetFrame(frame, preview);
  const auto percent = static_cast<int>(Round(static_cast<double>(progress) / from * 100));
  pbarFiles_->setValue(percent);
  if (percent % 5 == 0) {
    SetApplicationTitle(QStringLiteral("Kesta - Indexing %1/%2: %3%").arg(batch_file_ + 1).arg(batch_count_).arg(percent));
  }
}

// The tray is asked about at each call, so the text matches what actHideExecute does: hide to the
// tray or minimise. SetMinimumPanelSize measures this same text.
QString TfrmKestaMain::ReadyMessage() {
  return QStringLiteral("Mouse-Right-Click to access other functions.\nPress Alt+M key to minimize%1\n"
                        "Press Alt-X key to exit.")
      .arg(QSystemTrayIcon::isSystemTrayAvailable() ? QStringLiteral(" to tray") : QString());
}

void TfrmKestaMain::ShowReady() {
  SetCurrentFile(QStringLiteral("Drag and Drop other movies here..."));
  SetCurrentMessage(ReadyMessage());
  SetGaugeVisible(false);
  // The title is the window's caption again: the movie opened last, or the program's subtitle.
  UpdateCaption();
  SetAnimString(QStringLiteral("0"));
}

void TfrmKestaMain::ShowQueueState(int waiting) {
  // One waiting batch reads "1 batch waiting" and two read "2 batches waiting"; at 0 the label is
  // hidden, so its text is not seen.
  lblQueued_->setText(waiting == 1 ? QStringLiteral("1 batch waiting") : QStringLiteral("%1 batches waiting").arg(waiting));
  lblQueued_->setVisible(waiting > 0);
}

void TfrmKestaMain::ShowError(const QString& message, QMessageBox::Icon icon) {
  if (show_error_) {
    show_error_(message);
  } else {
    // Not modal: the batch's end and the queued requests go on while it shows.
    auto* box = new QMessageBox(icon, QStringLiteral("Kesta Video Indexer"), message, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
  }
}

}  // namespace kesta
