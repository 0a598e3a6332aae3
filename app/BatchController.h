#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QStringList>
#include <deque>
#include <memory>

#include "app/BatchTally.h"
#include "media/MovieLimits.h"

namespace kesta {

class IndexJob;
class OutputFolderClaims;
class TBatchWorker;
class TFileSource;
class TKestaFrameRenderer;
class TSettingsLink;

// Indexes batches of movie files one after another. It owns the queue of
// requests, the busy state, the output-folder claims, the worker thread and the
// job of the movie being indexed, and reports each step through signals that
// the main window shows. A batch is a small state machine: the steps that read
// the settings dialog run on the interface thread between files; opening a
// movie and making its frames run on the worker.
class BatchController : public QObject {
  Q_OBJECT
public:
  explicit BatchController(TSettingsLink& settings, QObject* parent = nullptr);
  ~BatchController() override;

  // A batch of files from a drop, the Open dialog, the recent files, the command
  // line or a second program: started at once when idle, otherwise queued.
  void Request(const QStringList& files);
  // Ends the running batch after the frame being made (its page lists the
  // frames done) and drops what is queued: Stopping at once, Stopped and
  // BatchEnded when the worker is done.
  void Stop();
  // Stop, and block until the worker has written what it had; for the end of
  // the program: a movie finished meanwhile is not opened.
  void StopAndWait();

  // True from a batch's start to its end.
  bool Busy() const { return busy_; }
  // True while the worker reads a movie's facts: they are not to be shown then.
  bool Opening() const { return opening_; }
  int QueuedRequests() const { return static_cast<int>(queue_.size()); }
  // The one media source; it stays open on the last movie after a batch.
  const TFileSource& Source() const { return *source_; }

  // What each movie may cost: kesta-cli's defaults (kDefaultMovieLimits) unless set.
  void SetMovieLimits(const MovieLimits& limits) { limits_ = limits; }

  // The preview's size: frames larger than it are shrunk on the worker.
  void SetPreviewSize(QSize size);
  // The window showed the last preview; the next one may travel.
  void PreviewTaken();

signals:
  void BatchStarted(int count);
  // File Index (from 0) of Count is being opened.
  void FileStarted(int index, int count, const QString& name);
  // The movie is open: Name is the source's file name.
  void FileOpened(const QString& name);
  // What is about to happen to the open movie ("Indexing about ... of movie every ...").
  void FileDescribed(const QString& text);
  // The job's schedule did not fit the movie, which is indexed every 5 percent:
  // the dialog's hint says so and the dialog should be shown. The settings stay
  // as the user set them, for the next movie and for good.
  void ScheduleFellBack();
  // The movie's settings are being taken ("Loading"), then its frames made ("Rendering").
  void FileLoading(const QString& full_name);
  void FileRendering(const QString& full_name);
  void FrameProgress(int progress, int from, const QImage& frame, const QImage& preview);
  // The movie was indexed and its result opened; Warning is what the user
  // should know though (empty for nothing), such as how many captures stayed
  // blank: it counts as done with a warning.
  void FileDone(const QString& full_name, const QString& warning);
  // What the user should know of the movie being indexed though it goes on
  // (its shown size is larger than the frame fields allow); Text names it.
  void FileNoted(const QString& text);
  // The movie failed with Message, which names it: it could not be read, its
  // settings cannot be made, or its run failed ("N of M pictures could not be
  // written: ...", and then the message also names the folder that keeps the
  // run's pages). The batch goes on with the next movie.
  void FileFailed(const QString& name, const QString& message);
  // A stop was asked for: "Stopping after this frame…", and how many files
  // that were still to come will not be indexed.
  void Stopping(const QString& text);
  // The stop took effect: where the batch stopped ("Stopped after N of M
  // frames of <movie>"), how many files were dropped and the folder of the
  // frames done (the earlier result is untouched). Names are the movie's name
  // and that folder as they stand in Text, for a window to shorten rather than
  // the sentence. BatchEnded follows.
  void Stopped(const QString& text, const QStringList& names);
  // The batch's end: Status counts the movies when one failed ("2 of 3 files
  // indexed, 1 with a warning; 1 failed"; empty otherwise and after a stop,
  // which Stopped says); Message names
  // every failed movie with its reason, then the notes (empty for none);
  // Failed tells whether a movie failed. BatchEnded follows.
  void BatchReported(const QString& status, const QString& message, bool failed);
  // Completed: every file was indexed (not stopped, no failure).
  void BatchEnded(int count, bool completed);
  void QueueLengthChanged(int waiting);

private:
  enum class Step { Idle, Opening, Rendering };

  void StartBatch(const QStringList& files);
  void StartFile();
  void WorkFinished();
  void OpenDone();
  void RenderDone();
  // Shows the job's schedule decision in the dialog: the hint and the reset to every 5 percent.
  void CheckIndexingTime();
  // Records the movie's failure and goes on with the next.
  void Fail(const QString& message);
  // The next movie, unless a stop was asked for after this one, which Ended
  // ("was indexed", "failed").
  void NextFile(const QString& ended);
  // Says where the stop took effect and the folder Kept of the frames done
  // (empty for none), then ends the batch.
  void EndStopped(const QString& where, const QString& kept);
  void EndBatch(bool not_stopped);

  TSettingsLink& settings_;
  std::unique_ptr<TFileSource> source_;
  std::unique_ptr<OutputFolderClaims> claims_;
  std::unique_ptr<TKestaFrameRenderer> driver_;
  std::unique_ptr<IndexJob> job_;
  // Declared last: it ends its thread before the source and the job go.
  std::unique_ptr<TBatchWorker> worker_;

  MovieLimits limits_ = kDefaultMovieLimits;
  std::deque<QStringList> queue_;
  QStringList files_;
  int index_ = 0;
  BatchTally tally_;
  Step step_ = Step::Idle;
  bool busy_ = false;
  bool opening_ = false;
  bool quitting_ = false;
  // Files of the batch and of the queue that a stop dropped; -1 while no stop was asked for.
  int dropped_by_stop_ = -1;
};

}  // namespace kesta
