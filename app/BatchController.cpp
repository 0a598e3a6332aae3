#include "app/BatchController.h"

#include <exception>
#include <filesystem>
#include <utility>

#include "app/BatchWorker.h"
#include "app/SettingsLink.h"
#include "core/Format.h"
#include "core/Globals.h"
#include "core/SettingKeys.h"
#include "core/SettingReaders.h"
#include "core/Platform.h"
#include "media/FileSource.h"
#include "render/IndexJob.h"
#include "render/IndexingDriver.h"
#include "render/OutputLocation.h"
#include "render/SizeRules.h"

namespace kesta {
namespace {

QString Utf8(const std::string& text) { return QString::fromStdString(text); }

// The name of the stored schedule unit, as the dialog's unit box shows it.
QString UnitText(const TSettings& settings) {
  const auto items = KeyOf(SettingId::IndexEveryUnit).Items;
  const std::string_view item = items[static_cast<std::size_t>(ReadItem(settings, SettingId::IndexEveryUnit))];
  return QString::fromUtf8(item.data(), static_cast<qsizetype>(item.size()));
}

// The media layer's messages speak of the data, not of the file: a message
// shown to the user names the file it is about.
QString FileNameOf(const QString& file) {
  return QString::fromStdString(std::filesystem::path(file.toStdString()).filename().string());
}

QString NamingTheFile(const QString& file, const QString& message) {
  const QString name = FileNameOf(file);
  if (message.contains(file) || message.contains(name)) return message;
  return file + QStringLiteral(": ") + message;
}

// "33 of 50 captures stayed blank" (and "were left out", when asked) when
// some captures found no frame near them that is not blank; empty when none did.
QString BlankKeptText(const IndexOutcome& outcome) {
  if (outcome.StayedBlank == 0) return {};
  QString text = QStringLiteral("%1 of %2 captures stayed blank").arg(outcome.StayedBlank).arg(outcome.FramesDone);
  if (outcome.BlankLeftOut == outcome.StayedBlank) text += QStringLiteral(" and were left out");
  return text;
}

// "; 2 files not indexed" for the files a stop dropped; empty for none.
QString DroppedText(int dropped) {
  if (dropped <= 0) return {};
  return QStringLiteral("; %1 not indexed").arg(QString::fromStdString(PluralText(dropped, "file")));
}

}  // namespace

BatchController::BatchController(TSettingsLink& settings, QObject* parent)
    : QObject(parent), settings_(settings), source_(std::make_unique<TFileSource>()),
      worker_(std::make_unique<TBatchWorker>()) {
  connect(worker_.get(), &TBatchWorker::Finished, this, &BatchController::WorkFinished);
  connect(worker_.get(), &TBatchWorker::Progress, this, &BatchController::FrameProgress);
}

BatchController::~BatchController() { StopAndWait(); }

void BatchController::Request(const QStringList& files) {
  if (busy_) {
    // The running batch owns the source until it ends: what comes meanwhile waits.
    queue_.push_back(files);
    emit QueueLengthChanged(QueuedRequests());
    return;
  }
  StartBatch(files);
}

void BatchController::Stop() {
  if (busy_) {
    // The files after the one being indexed, this batch's and the queued ones'.
    if (dropped_by_stop_ < 0) dropped_by_stop_ = static_cast<int>(files_.size()) - index_ - 1;
    for (const QStringList& request : queue_) dropped_by_stop_ += static_cast<int>(request.size());
  }
  if (!queue_.empty()) {
    queue_.clear();
    emit QueueLengthChanged(0);
  }
  if (!busy_ || worker_->StopRequested()) return;
  worker_->RequestStop();
  emit Stopping(QStringLiteral("Stopping after this frame\u2026") + DroppedText(dropped_by_stop_));
}

void BatchController::StopAndWait() {
  quitting_ = true;
  Stop();
  worker_->Wait();
}

void BatchController::SetPreviewSize(QSize size) { worker_->SetPreviewSize(size); }

void BatchController::PreviewTaken() { worker_->PreviewTaken(); }

void BatchController::StartBatch(const QStringList& files) {
  busy_ = true;
  files_ = files;
  index_ = 0;
  tally_ = BatchTally();
  worker_->ClearStop();
  // Two movies of one batch with the same name get folders of their own.
  claims_ = std::make_unique<OutputFolderClaims>();
  emit BatchStarted(static_cast<int>(files_.size()));
  StartFile();
}

void BatchController::StartFile() {
  if (index_ >= files_.size()) {
    EndBatch(true);
    return;
  }
  const QString name = files_[index_];
  emit FileStarted(index_, static_cast<int>(files_.size()), name);
  job_.reset();
  driver_ = std::make_unique<TKestaFrameRenderer>();
  job_ = std::make_unique<IndexJob>(*source_, *driver_);
  step_ = Step::Opening;
  opening_ = true;
  // Analysing a movie and building its graph read the file, which can take a
  // while on a large or remote one. A missing or unreadable file fails before
  // anything is written.
  IndexJob& job = *job_;
  const std::filesystem::path path = std::filesystem::path(name.toStdString());
  // A movie past its limits fails and the batch goes on.
  worker_->Start([&job, path, limits = limits_] { job.Open(path, true, limits); });
}

void BatchController::WorkFinished() {
  const Step step = std::exchange(step_, Step::Idle);
  opening_ = false;
  try {
    if (const std::exception_ptr failure = worker_->TakeFailure()) std::rethrow_exception(failure);
  } catch (const TBatchStopped&) {
    // The renderer has ended its output already: the page lists the frames done.
    EndStopped(QStringLiteral("Stopped during ") + FileNameOf(files_[index_]), {});
    return;
  } catch (const std::exception& error) {
    Fail(NamingTheFile(files_[index_], Utf8(error.what())));
    return;
  }
  if (step == Step::Rendering) {
    RenderDone();
  } else if (worker_->StopRequested()) {
    EndStopped(QStringLiteral("Stopped before the frames of %1 were made").arg(FileNameOf(files_[index_])), {});
  } else {
    OpenDone();
  }
}

void BatchController::OpenDone() {
  emit FileOpened(Utf8(source_->FileName().string()));
  settings_.ShowMovieLength(source_.get());
  // The job runs on its own copies of the font and the settings, so the dialog
  // stays free to change while the frames are made.
  const TSettings stored = settings_.StoreSettings();
  const bool shown_size = settings_.DefaultTemplateSelected();
  try {
    emit FileDescribed(QStringLiteral("Indexing about %1 of movie every %2 %3")
                           .arg(Utf8(source_->FileInfo().DurationInWords()),
                                Utf8(ReadText(stored, SettingId::IndexEveryCount)), UnitText(stored)));
    if (!job_->SetSettings(stored, MovieOverrides{.ShownSize = shown_size})) {
      const QString note = Utf8(ShownSizeRefusedText(job_->Facts(), job_->Plan().Output));
      const QString text = files_[index_] + QStringLiteral(": ") + note;
      tally_.Noted(text);
      emit FileNoted(text);
    }
  } catch (const std::exception& error) {
    // A stored schedule that is no number: the same message the run would give.
    Fail(NamingTheFile(files_[index_], Utf8(error.what())));
    return;
  }
  // The job decided the schedule and the size; the dialog shows its answer.
  CheckIndexingTime();
  const TFileInfo& info = job_->Facts();
  if (shown_size) {
    settings_.ApplyResolutionText(QStringLiteral("%1x%2-%3")
                                      .arg(job_->Plan().Output.FrameWidth)
                                      .arg(job_->Plan().Output.FrameHeight)
                                      .arg(Utf8(info.RootFileName())));
  }

  const QString full_name = Utf8(info.FullFileName());
  emit FileLoading(full_name);
  const IndexJobSetup setup{.Font = settings_.CaptionFont(), .Claims = claims_.get(), .CustomFolder = {}};
  step_ = Step::Rendering;
  emit FileRendering(full_name);
  worker_->StartRun(*job_, setup);
}

void BatchController::CheckIndexingTime() {
  const IndexOutcome& outcome = job_->Outcome();
  if (!outcome.FellBack) {
    settings_.ClearQueuedHint();
    return;
  }
  const QString text = Utf8(FormatText(
      "The Calculated Indexing time of ~%.2f sec. exceeds the file time.\n\n"
      "We will index the movie on every 5th percent of his duration.\n"
      "In this case you will get about 20 items for each movie.\n\n"
      "You can still adjust the index time, but consider using a value smaller than the length of the movie",
      {outcome.AskedInterval}));
  // The fallback is this movie's alone: the dialog keeps the user's schedule.
  settings_.QueueIndexEveryHint(text, QStringLiteral("Out of range"), 3);
  settings_.RefreshAsShown();
  emit ScheduleFellBack();
}

void BatchController::RenderDone() {
  const IndexOutcome& outcome = job_->Outcome();
  const QString kept = Utf8(outcome.StoppedFolder.string());
  if (!outcome.Error.empty()) {
    // The reasons name output files, not the movie: the message starts with it.
    QString message = files_[index_] + QStringLiteral(": ") + Utf8(outcome.Error);
    if (!kept.isEmpty()) message += QStringLiteral("\n\nThe pages of this run are in ") + kept;
    Fail(message);
    return;
  }
  if (outcome.Stopped) {
    EndStopped(QStringLiteral("Stopped after %1 of %2 frames of %3")
                   .arg(outcome.FramesDone)
                   .arg(outcome.FrameTotal)
                   .arg(FileNameOf(files_[index_])),
               kept);
    return;
  }
  // The program is ending: a result finished meanwhile is not opened over the desktop.
  if (!outcome.ResultPath.empty() && !quitting_) OpenDocument(outcome.ResultPath);
  // A movie readable only in part keeps the frames made before the damage: done, with a warning.
  QString warning = Utf8(outcome.Warning);
  if (const QString blank = BlankKeptText(outcome); !blank.isEmpty()) {
    warning += (warning.isEmpty() ? QString() : QStringLiteral("; ")) + blank;
  }
  tally_.Done(!warning.isEmpty());
  emit FileDone(Utf8(job_->Facts().FullFileName()), warning);
  NextFile(QStringLiteral("was indexed"));
}

void BatchController::Fail(const QString& message) {
  tally_.Failed(message);
  emit FileFailed(files_[index_], message);
  NextFile(QStringLiteral("failed"));
}

void BatchController::NextFile(const QString& ended) {
  if (worker_->StopRequested()) {
    // Asked after the last frame: this movie has ended, the next is not started.
    EndStopped(QStringLiteral("Stopped after %1 %2").arg(FileNameOf(files_[index_]), ended), {});
    return;
  }
  ++index_;
  StartFile();
}

void BatchController::EndStopped(const QString& where, const QString& kept) {
  QString text = where + DroppedText(dropped_by_stop_);
  if (!kept.isEmpty()) text += QStringLiteral("; the frames done are in ") + kept;
  emit Stopped(text, {FileNameOf(files_[index_]), kept});
  EndBatch(false);
}

void BatchController::EndBatch(bool not_stopped) {
  busy_ = false;
  dropped_by_stop_ = -1;
  claims_.reset();
  const int count = static_cast<int>(files_.size());
  emit BatchReported(not_stopped ? tally_.StatusText(count) : QString(), tally_.MessageText(count),
                     tally_.FailedCount() > 0);
  emit BatchEnded(count, not_stopped && tally_.FailedCount() == 0);
  if (queue_.empty()) return;
  const QStringList next = queue_.front();
  queue_.pop_front();
  emit QueueLengthChanged(QueuedRequests());
  StartBatch(next);
}

}  // namespace kesta
