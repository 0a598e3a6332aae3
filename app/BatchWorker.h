#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/Error.h"

class QThread;

namespace kesta {

class IndexJob;
class TKestaFrameRenderer;

// Thrown on the worker between two frames once a stop was requested; the
// driver still ends its renderer, so the output holds the frames done.
class TBatchStopped : public Error {
public:
  TBatchStopped() : Error("Indexing stopped") {}
};

// Runs the slow work of a batch (opening a movie, grabbing, composing and
// writing its frames) on a thread of its own, while the interface thread keeps
// handling its events. Progress comes back through queued signals.
class TBatchWorker : public QObject {
  Q_OBJECT
public:
  explicit TBatchWorker(QObject* parent = nullptr);
  ~TBatchWorker() override;

  // Runs Job on the worker thread and handles the interface's events until it
  // ends; an exception of Job is thrown again here. Not re-entrant.
  void RunAndWait(const std::function<void()>& job);
  // Runs the job on the worker: its driver's progress reports become Progress
  // signals and a stop request ends the run after the frame being made.
  void Execute(IndexJob& job);

  bool Running() const { return running_; }
  // Asks the run to stop after the current frame; every later job of the batch
  // is refused with TBatchStopped until ClearStop.
  void RequestStop() { stop_ = true; }
  void ClearStop() { stop_ = false; }
  bool StopRequested() const { return stop_; }
  // Blocks the calling thread until the running job has ended.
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

private:
  void ReportProgress(TKestaFrameRenderer& driver, std::int32_t progress, std::int32_t from);

  std::unique_ptr<QThread> thread_;
  bool running_ = false;
  std::atomic<bool> stop_ = false;
  std::atomic<bool> preview_in_flight_ = false;
  std::atomic<int> preview_width_ = 0;
  std::atomic<int> preview_height_ = 0;
};

}  // namespace kesta
