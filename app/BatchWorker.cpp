/*
 * Runs one piece of work at a time on a fresh thread and hands its end, or its exception, back to
 * the thread that owns the worker. StartRun wraps a job's setup and run as such work and hooks up
 * progress and stop checks. The stop flag and the preview state are atomic because both threads
 * use them.
 */
#include "app/BatchWorker.h"

#include <QThread>
#include <QTimer>

#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "app/PreviewImage.h"
#include "render/IndexingDriver.h"

namespace kesta {
namespace {

// Lowers the calling thread's scheduling priority, so that on a busy machine
// the interface thread wins the processor over the frame work. Threads the
// decoders start from here inherit it.
void YieldToInterface() {
#ifdef __linux__
  // On Linux the nice value belongs to a single thread, so passing the thread id leaves the
  // interface thread's priority alone. The result is ignored: on failure the work runs at normal
  // priority.
  setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
#endif
}

}  // namespace

TBatchWorker::TBatchWorker(QObject* parent) : QObject(parent) {}

TBatchWorker::~TBatchWorker() {
  RequestStop();
  Wait();
}

void TBatchWorker::Start(std::function<void()> work) {
  if (thread_) throw Error("The indexing worker is already busy");
  failure_ = nullptr;
  if (stop_) {
    failure_ = std::make_exception_ptr(TBatchStopped());
    // The zero timer delivers Finished from the event loop, after Start has returned, just as with
    // real work.
    QTimer::singleShot(0, this, &TBatchWorker::Finished);
    return;
  }
  work_ = std::move(work);
  thread_.reset(QThread::create([this] {
    YieldToInterface();
    try {
      work_();
    } catch (...) {
      // An exception leaving the thread's function would end the program, so it is kept for
      // TakeFailure.
      failure_ = std::current_exception();
    }
  }));
  connect(thread_.get(), &QThread::finished, this, &TBatchWorker::ThreadEnded, Qt::QueuedConnection);
  thread_->start();
}

void TBatchWorker::ThreadEnded() {
  if (!thread_) return;
  thread_->wait();
  // The thread is released before Finished is emitted, since a handler may call Start again at
  // once, and Start throws while thread_ is set.
  thread_.reset();
  work_ = nullptr;
  emit Finished();
}

void TBatchWorker::StartRun(IndexJob& job, const IndexJobSetup& setup) {
  TKestaFrameRenderer& driver = job.Driver();
  preview_in_flight_ = false;
  driver.SetOnProgress([this](TKestaFrameRenderer& sender, std::int32_t progress, std::int32_t from) {
    ReportProgress(sender, progress, from);
  });
  job.SetStopCheck([this] { return stop_.load(); });
  Start([&job, setup] {
    job.Setup(setup);
    job.Run();
  });
}

void TBatchWorker::Wait() {
  if (thread_) thread_->wait();
}

void TBatchWorker::SetPreviewSize(QSize size) {
  preview_width_ = size.width();
  preview_height_ = size.height();
}

void TBatchWorker::ReportProgress(TKestaFrameRenderer& driver, std::int32_t progress, std::int32_t from) {
  QImage frame;
  QImage preview;
  const Bitmap32* bitmap = driver.Bitmap();
  // The exchange stands last, so the flag is claimed only when there is a picture to send;
  // otherwise no PreviewTaken would follow to clear it.
  if (bitmap != nullptr && !bitmap->Empty() && !preview_in_flight_.exchange(true)) {
    frame = ToImage(*bitmap);
    preview = FitPreview(*bitmap, QSize(preview_width_, preview_height_));
  }
  emit Progress(progress, from, frame, preview);
}

}  // namespace kesta
