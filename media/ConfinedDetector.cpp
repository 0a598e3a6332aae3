/*
 * Answers a media detector's questions by sending each as a message to a separate decoder process
 * and reading its reply. SetFilename opens the movie and starts one decoder, which answers until
 * PlanGrabs divides the planned grabs among one or more decoders; from then on those answer the
 * calls. GetBitmapBits takes a planned picture from them or asks for a single one. The open
 * descriptor, the deadline and the quick-look mode outlive the change from one set of decoders to
 * the other.
 */
#include "media/ConfinedDetector.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/Platform.h"
#include "media/DecoderFailure.h"
#include "media/DecoderGrab.h"
#include "media/DecoderProcess.h"
#include "media/DecoderProtocol.h"
#include "media/SpanDecoders.h"
#include "media/SpanLayout.h"

namespace kesta {
namespace {

constexpr std::string_view kClassName = "ConfinedDetector";

// KESTA_DECODE_UNCONFINED=1 runs the decoders without confinement, to measure what it costs.
bool ConfinementWanted() {
  const char* unconfined = std::getenv("KESTA_DECODE_UNCONFINED");
  return unconfined == nullptr || std::string_view(unconfined) != "1";
}

class ConfinedDetector final : public TMediaDetector {
public:
  explicit ConfinedDetector(const DecoderBudget& budget) : budget_(budget), program_(DecoderProgram()) {}
  ~ConfinedDetector() override { CloseMovie(); }
  ConfinedDetector(const ConfinedDetector&) = delete;
  ConfinedDetector& operator=(const ConfinedDetector&) = delete;

  bool SetFilename(const std::filesystem::path& file_name) override {
    CloseMovie();
    // Non-blocking, so a named pipe given as a movie cannot hold the open.
    movie_ = open(file_name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (movie_ < 0) {
      DebugTrace("cannot read " + file_name.string() + ": " + std::strerror(errno), kClassName);
      return false;
    }
    name_ = file_name.string();
    clock_ = DecoderClock{};
    // One deadline serves the whole movie, counted from here and not per call, and the decoders of
    // a later plan inherit it. A limit of 0 sets none.
    if (budget_.Limits.Time.count() > 0) {
      clock_.Deadline = std::chrono::steady_clock::now() + budget_.Limits.Time;
      clock_.LimitSeconds = budget_.Limits.Time.count();
    }
    // Until there is a plan, this one decoder may use the movie's whole memory; the shift turns
    // MiB into bytes, 512 into 536870912.
    facts_ = Start(budget_.Limits.MemoryMiB << 20);
    return Opened(*facts_);
  }

  // The limits of the movies opened from now on (the job's, over the factory's default).
  void SetLimits(const MovieLimits& limits) override { budget_.Limits = limits; }

  std::optional<std::int32_t> OutputStreams() override { return Ask<std::optional<std::int32_t>>(DecoderCall::OutputStreams); }

  void SetCurrentStream(std::int32_t index) override { Ask<bool>(DecoderCall::SetCurrentStream, index); }

  std::optional<double> StreamLength() override { return Ask<std::optional<double>>(DecoderCall::StreamLength); }

  std::optional<TAMMediaType> StreamMediaType() override {
    return Ask<std::optional<TAMMediaType>>(DecoderCall::StreamMediaType);
  }

  std::optional<PictureSize> StreamDisplaySize() override {
    std::optional<PictureSize> size = Ask<std::optional<PictureSize>>(DecoderCall::StreamDisplaySize);
    // Keeps the first size learned, from which PlanGrabs estimates a decoder's working memory;
    // asking about a further stream does not change it.
    if (size && !picture_size_) picture_size_ = size;
    return size;
  }

  std::optional<std::string> StreamLanguage() override {
    return Ask<std::optional<std::string>>(DecoderCall::StreamLanguage);
  }

  std::optional<MovieRate> VideoRate() override { return Ask<std::optional<MovieRate>>(DecoderCall::VideoRate); }

  std::optional<std::int64_t> VideoFrameCount() override {
    return Ask<std::optional<std::int64_t>>(DecoderCall::VideoFrameCount);
  }

  std::optional<std::int32_t> MainVideoStream() override {
    return Ask<std::optional<std::int32_t>>(DecoderCall::MainVideoStream);
  }

  std::string StreamCodecName() override { return Ask<std::string>(DecoderCall::StreamCodecName); }

  PlaybackFacts RenderPlayback(const std::filesystem::path& file_name) override {
    if (movie_ < 0) return TMediaDetector::RenderPlayback(file_name);  // it fails with the system's words
    return Ask<PlaybackFacts>(DecoderCall::RenderPlayback, file_name.string());
  }

  void SetQuickLook(bool quick) override {
    quick_ = quick;
    // Only the facts' decoder is told at once. Under a plan the mode is just remembered, and
    // GetBitmapBits compares it with plan_quick_; before a movie is open, it waits for PostOpen to
    // send it.
    if (facts_) Ask<bool>(DecoderCall::SetQuickLook, quick);
  }

  std::vector<std::optional<double>> KeyframeTimes(const std::vector<double>& seconds) override {
    if (movie_ < 0) return TMediaDetector::KeyframeTimes(seconds);
    using Keyframes = std::vector<std::optional<double>>;
    Keyframes keyframes = Ask<Keyframes>(DecoderCall::KeyframeTimes, seconds);
    if (keyframes.size() != seconds.size()) throw DecoderCrashed();  // a decoder that answers garbage
    return keyframes;
  }

  std::optional<ShownFrame> LastShownFrame() const override { return last_shown_; }

  void PlanGrabs(const std::vector<double>& seconds, std::int32_t width, std::int32_t height) override {
    if (movie_ < 0 || seconds.empty() || width <= 0 || height <= 0) return;
    const std::int64_t pixels = picture_size_ ? std::int64_t{picture_size_->Width} * picture_size_->Height
                                              : std::int64_t{width} * height;
    const GrabAsk ask{0, {width, height}, Output()};
    const auto picture_bytes = static_cast<std::int64_t>(ask.SlotAt(0).Bytes());
    const std::int64_t working_bytes = DecoderWorkingBytes(pixels);
    // KeyframeTimes needs a running decoder to answer, so the layout is worked out before the old
    // plan or the facts' decoder is given up.
    const SpanLayout layout = LayOutPlannedSpans(seconds, KeyframeTimes(seconds), quick_, budget_.Cores,
                                                 budget_.Limits.MemoryMiB << 20, picture_bytes, working_bytes);
    spans_.reset();
    plan_quick_ = quick_;
    std::vector<std::unique_ptr<DecoderProcess>> decoders;
    if (layout.Decoders == 1 && facts_) {
      // A single decoder has the movie's whole memory, as the facts' one has,
      // which goes on as the plan's without being started and reading the movie again.
      decoders.push_back(std::move(facts_));
    } else {
      // The facts' decoder ends first: the span decoders' limits add up to the movie's.
      facts_.reset();
      decoders = OpenedDecoders(layout);
    }
    spans_ = std::make_unique<SpanDecoders>(seconds, ask, layout, std::move(decoders), clock_);
    std::string spans = layout.SpanStarts.empty() ? "spans of " + std::to_string(layout.SpanLength) + " captures"
                                                  : "spans from captures";
    for (const std::int32_t start : layout.SpanStarts) spans += " " + std::to_string(start);
    DebugTrace(name_ + ": " + std::to_string(layout.Decoders) + " decoders, " + spans, kClassName);
  }

  bool GetBitmapBits(double seconds, std::int32_t width, std::int32_t height, Bitmap32& bitmap) override {
    if (movie_ < 0 || width <= 0 || height <= 0) return false;
    const GrabAsk ask{seconds, {width, height}, Output()};
    GrabAnswer grab;
    // A picture comes from the plan only while the mode is the one the plan was made in and the
    // plan holds this ask; otherwise GrabOutsidePlan fetches it.
    if (spans_ && quick_ == plan_quick_ && spans_->Plans(ask)) {
      grab = spans_->TakeNext(bitmap);
    } else if (spans_) {
      grab = GrabOutsidePlan(ask, bitmap);
    } else {
      const PictureSlot slot = ask.SlotAt(0);
      // Room for the picture is reserved before the request is built, because the request carries
      // PictureBytes along with the slot to fill.
      facts_->ReservePictures(slot.Bytes());
      grab = ReadGrabAnswer(Call(GrabRequest(ask, slot, facts_->PictureBytes())));
      if (grab.Grabbed) CopyPicture(*facts_, slot, bitmap);
    }
    // A failed grab leaves last_shown_ and the blank mark as the last successful one set them.
    if (!grab.Grabbed) return false;
    last_shown_ = grab.Shown;
    SetLastPictureBlank(grab.Blank);
    return true;
  }

private:
  std::unique_ptr<DecoderProcess> Start(std::int64_t memory_bytes) const {
    DecoderLaunch launch;
    launch.Program = program_;
    launch.MovieFd = movie_;
    launch.Confinement.MemoryBytes = memory_bytes;
    // Unlike memory, time is not divided: each decoder may spend the movie's full limit as
    // processor time, 0 meaning no limit.
    launch.Confinement.CpuSeconds = budget_.Limits.Time.count();
    launch.Confined = ConfinementWanted();
    return std::make_unique<DecoderProcess>(launch);
  }

  // Opens the movie in a new decoder, in the mode grabs are asked in.
  bool Opened(DecoderProcess& decoder) {
    PostOpen(decoder);
    return OpenAnswered(decoder);
  }

  // Sends both requests without waiting, so that several decoders can be opening at once.
  // OpenAnswered must later collect exactly these two answers, in this order.
  void PostOpen(DecoderProcess& decoder) const {
    decoder.Post(Request(DecoderCall::SetFilename, name_), clock_.LimitSeconds);
    decoder.Post(Request(DecoderCall::SetQuickLook, quick_), clock_.LimitSeconds);
  }

  bool OpenAnswered(DecoderProcess& decoder) const {
    const bool opened = MessageReader(decoder.Answer(clock_.Deadline, clock_.LimitSeconds)).Take<bool>();
    // The answer to SetQuickLook is not used but has to be taken, or the next call would read it
    // as its own.
    decoder.Answer(clock_.Deadline, clock_.LimitSeconds);
    return opened;
  }

  // The span decoders, started together so they open the movie side by side.
  std::vector<std::unique_ptr<DecoderProcess>> OpenedDecoders(const SpanLayout& layout) const {
    std::vector<std::unique_ptr<DecoderProcess>> decoders;
    for (std::int32_t d = 0; d < layout.Decoders; ++d) {
      decoders.push_back(Start(layout.DecoderMemoryBytes));
      PostOpen(*decoders.back());
    }
    for (const std::unique_ptr<DecoderProcess>& decoder : decoders) {
      if (!OpenAnswered(*decoder)) throw DecoderCrashed();  // it read the same movie before
    }
    return decoders;
  }

  GrabAnswer GrabOutsidePlan(const GrabAsk& ask, Bitmap32& bitmap) {
    const PictureSlot slot = spans_->OutsideSlot(ask);
    // The plan's decoders decode in the plan's mode; a grab in the other mode switches for itself.
    if (quick_ != plan_quick_) Call(Request(DecoderCall::SetQuickLook, quick_));
    const GrabAnswer grab = ReadGrabAnswer(Call(GrabRequest(ask, slot, spans_->OutsideDecoder().PictureBytes())));
    if (grab.Grabbed) CopyPicture(spans_->OutsideDecoder(), slot, bitmap);
    // Runs whether or not the picture was grabbed, so that the next planned picture is again
    // decoded in the plan's mode.
    if (quick_ != plan_quick_) Call(Request(DecoderCall::SetQuickLook, plan_quick_));
    return grab;
  }

  template <typename... Arguments>
  static std::vector<std::uint8_t> Request(DecoderCall call, const Arguments&... arguments) {
    MessageWriter request;
    // The call goes first, then its arguments in the order given; the decoder has to read them in
    // that same order.
    request.Put(call);
    (request.Put(arguments), ...);
    return request.Bytes();
  }

  // The movie's decoder answers: the facts' one, or after a plan the current span's.
  std::vector<std::uint8_t> Call(const std::vector<std::uint8_t>& request) {
    if (spans_) return spans_->Call(request);
    facts_->Post(request, clock_.LimitSeconds);
    return facts_->Answer(clock_.Deadline, clock_.LimitSeconds);
  }

  template <typename T, typename... Arguments>
  T Ask(DecoderCall call, const Arguments&... arguments) {
    // With no movie open there is no decoder to ask, and the caller gets an empty value: no
    // length, no stream count, an empty codec name.
    if (movie_ < 0) return T{};
    const std::vector<std::uint8_t> answer = Call(Request(call, arguments...));
    return MessageReader(answer).Take<T>();
  }

  void CloseMovie() {
    // The decoders are let go before the descriptor they were given is closed. The -1 keeps a
    // second call, as from SetFilename and later the destructor, from closing the same number
    // twice.
    spans_.reset();
    facts_.reset();
    if (movie_ >= 0) close(movie_);
    movie_ = -1;
    last_shown_.reset();
    picture_size_.reset();
  }

  DecoderBudget budget_;
  const std::filesystem::path program_;
  int movie_ = -1;
  std::string name_;
  DecoderClock clock_;
  // Answers from SetFilename until a plan is made; PlanGrabs then hands it to spans_ or ends it,
  // so the two are not both set once a plan stands.
  std::unique_ptr<DecoderProcess> facts_;
  std::unique_ptr<SpanDecoders> spans_;
  std::optional<ShownFrame> last_shown_;
  std::optional<PictureSize> picture_size_;
  bool quick_ = false;
  // The value of quick_ when the plan was made, to which its decoders return after a grab in the
  // other mode.
  bool plan_quick_ = false;
};

}  // namespace

// Each detector gets its own copy of budget, so SetLimits on one leaves the limits of the others
// alone.
MediaDetectorFactory ConfinedDetectors(const DecoderBudget& budget) {
  return [budget] { return std::make_unique<ConfinedDetector>(budget); };
}

std::int32_t UsableCores() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  // Falls back on one core when the affinity cannot be read, as on a machine with more processors
  // than cpu_set_t has bits for.
  if (sched_getaffinity(0, sizeof cores, &cores) != 0) return 1;
  return std::max(1, CPU_COUNT(&cores));
}

}  // namespace kesta
