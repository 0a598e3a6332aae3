#include "app/BatchWorker.h"

#include <QEventLoop>
#include <QThread>
#include <exception>

#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "app/PreviewImage.h"
#include "render/IndexJob.h"
#include "render/IndexingDriver.h"

namespace kesta {
namespace {

// Lowers the calling thread's scheduling priority, so that on a busy machine
// the interface thread wins the processor over the frame work. Threads the
// decoders start from here inherit it.
void YieldToInterface() {
#ifdef __linux__
  setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
#endif
}

}  // namespace

TBatchWorker::TBatchWorker(QObject* parent) : QObject(parent) {}

TBatchWorker::~TBatchWorker() {
  RequestStop();
  Wait();
}

void TBatchWorker::RunAndWait(const std::function<void()>& job) {
  if (running_) throw Error("The indexing worker is already busy");
  // Once a stop was asked for, no further step of the batch starts.
  if (stop_) throw TBatchStopped();
  std::exception_ptr failure;
  thread_.reset(QThread::create([&job, &failure] {
    YieldToInterface();
    try {
      job();
    } catch (...) {
      failure = std::current_exception();
    }
  }));
  QEventLoop loop;
  connect(thread_.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
  running_ = true;
  thread_->start();
  loop.exec();
  // The loop also ends when the application quits; the job must still be over
  // before its captures go out of scope.
  thread_->wait();
  running_ = false;
  thread_.reset();
  if (failure) std::rethrow_exception(failure);
}

void TBatchWorker::Execute(IndexJob& job) {
  TKestaFrameRenderer& driver = job.Driver();
  preview_in_flight_ = false;
  driver.SetOnProgress([this](TKestaFrameRenderer& sender, std::int32_t progress, std::int32_t from) {
    ReportProgress(sender, progress, from);
  });
  driver.SetProcessMessages([this] {
    if (stop_) throw TBatchStopped();
  });
  RunAndWait([&job] { job.Run(); });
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
  if (bitmap != nullptr && !bitmap->Empty() && !preview_in_flight_.exchange(true)) {
    frame = ToImage(*bitmap);
    preview = FitPreview(*bitmap, QSize(preview_width_, preview_height_));
  }
  emit Progress(progress, from, frame, preview);
}

}  // namespace kesta
