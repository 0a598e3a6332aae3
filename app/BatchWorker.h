#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "core/Error.h"
#include "render/IndexJob.h"

class QThread;

namespace kesta {

class TKestaFrameRenderer;

// The failure of work that was refused because a stop had been asked for.
class TBatchStopped : public Error {
public:
  TBatchStopped() : Error("Indexing stopped") {}
};

// Runs the slow work of a batch (opening a movie, grabbing, composing and
// writing its frames) on a thread of its own, while the interface thread keeps
// handling its events. Progress and the end of each piece of work come back
// through queued signals.
class TBatchWorker : public QObject {
  Q_OBJECT
public:
  explicit TBatchWorker(QObject* parent = nullptr);
  ~TBatchWorker() override;

  // Starts Work on the worker thread; Finished follows on the interface thread.
  // One piece of work at a time. Once a stop was asked for, Work does not start
  // and Finished reports TBatchStopped.
  void Start(std::function<void()> work);
  // Sets the job up and makes its frames: its driver's progress reports become
  // Progress signals and a stop request ends the run after the frame being made
  // (the job's outcome says so).
  // Setting up reads the caption font through fontconfig, which can take a while.
  void StartRun(IndexJob& job, const IndexJobSetup& setup);
  // The error of the work that just finished, or null; taken once.
  std::exception_ptr TakeFailure() { return std::exchange(failure_, nullptr); }

  bool Running() const { return thread_ != nullptr; }
  // Asks the run to stop after the current frame; later work is refused until ClearStop.
  void RequestStop() { stop_ = true; }
  void ClearStop() { stop_ = false; }
  bool StopRequested() const { return stop_; }
  // Blocks the calling thread until the running work has ended.
  void Wait();

  // The size the preview is shown at; frames larger than it are shrunk on the worker.
  void SetPreviewSize(QSize size);
  // The interface took the last preview: the next report may carry a new one.
  // One preview at a time travels, so a busy interface never makes frames pile up.
  void PreviewTaken() { preview_in_flight_ = false; }

signals:
  // Progress of the driver: the frame just done (or the number done at the end)
  // of From; Frame is a copy of the last composed frame and Preview that frame
  // fitted to the preview size, both null when no new picture travels with it.
  void Progress(int progress, int from, QImage frame, QImage preview);
  // The work started last has ended; TakeFailure tells how.
  void Finished();

private:
  void ThreadEnded();
  void ReportProgress(TKestaFrameRenderer& driver, std::int32_t progress, std::int32_t from);

  std::unique_ptr<QThread> thread_;
  std::function<void()> work_;
  std::exception_ptr failure_;
  std::atomic<bool> stop_ = false;
  std::atomic<bool> preview_in_flight_ = false;
  std::atomic<int> preview_width_ = 0;
  std::atomic<int> preview_height_ = 0;
};

}  // namespace kesta
