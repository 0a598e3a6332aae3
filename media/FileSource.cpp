/*
 * Turns a movie path into facts, a playback graph and frame pictures. SetFileName runs the
 * analysis, which makes a new detector, examines the streams one by one and fills the file info
 * and the facts record; the grab size is taken from that result. Grabs by nominal or by own frame
 * number both become a time in seconds and end in GrabBitmapAt, which asks the same detector.
 * Opening renders the path and detector into the graph, so a file is set before it is opened.
 */
#include "media/FileSource.h"

#include <algorithm>
#include <cmath>

#include "core/Format.h"
#include "core/Globals.h"
#include "core/Platform.h"
#include "core/Rounding.h"
#include "media/ClockParts.h"
#include "media/StreamDescription.h"

namespace kesta {
namespace {

// "1 min. 30.250 sec. " above a minute, "60.000 seconds " up to it.
std::string LengthTextOf(double len) {
  // For 90.25 seconds the division truncates to 1 minute and leaves 30.25 seconds.
  if (len > 60) {
    const auto minutes = static_cast<std::int64_t>(std::trunc(len / 60));
    const float rest = static_cast<float>(len - 60.0 * static_cast<double>(minutes));
    return FormatText("%d min. %.3f sec. ", {minutes, static_cast<double>(rest)});
  }
  return FormatText("%.3f seconds ", {len});
}

// Touches no audio field, as CopyAudioFacts touches no video field, so the two can fill one record
// in either order.
void CopyVideoFacts(const StreamFacts& stream, StreamFacts& movie) {
  movie.Width = stream.Width;
  movie.Height = stream.Height;
  movie.FrameRate = stream.FrameRate;
  movie.CodecText = stream.CodecText;
  movie.FrameCountText = stream.FrameCountText;
}

void CopyAudioFacts(const StreamFacts& stream, StreamFacts& movie) {
  movie.AudioFormatText = stream.AudioFormatText;
  movie.AudioBitRateText = stream.AudioBitRateText;
  movie.SampleRateText = stream.SampleRateText;
  movie.ChannelsText = stream.ChannelsText;
}

}  // namespace

// The handler keeps a bare this pointer, which stays valid because the class can be neither copied
// nor moved.
TFileSource::TFileSource(MediaDetectorFactory detector_factory) : detector_factory_(std::move(detector_factory)) {
  fat_.SetOnRecordSeek([this](TFAT& sender, std::int64_t record_id, std::int32_t& operation) {
    FATRecordSeek(sender, record_id, operation);
  });
}

TFileSource::~TFileSource() {
  // Members are destroyed after this body, so the graph is emptied while the detector handed to
  // RenderFile still exists.
  graph_.SetActive(false);
  graph_.ClearGraph();
}

bool TFileSource::Play() { return graph_.Run(); }
bool TFileSource::Stop() { return graph_.Stop(); }
bool TFileSource::Pause() { return graph_.Pause(); }

void TFileSource::SetFileName(const std::filesystem::path& file_name) {
  file_name_ = file_name;
  AnalyzeFile(file_name_, file_info_);
  // Frames are grabbed as they are shown, so the size is the shown one.
  frame_width_ = file_info_.DisplayWidth();
  frame_height_ = file_info_.DisplayHeight();
}

// The order matters: the stream letters and the length decide the file type, the type decides the
// nominal rate, and the frame counts need all of these.
void TFileSource::AnalyzeFile(const std::filesystem::path& file_name, TFileInfo& info) {
  info.LoadFromFile(file_name);
  // Facts of the previous movie would otherwise describe streams this one lacks.
  media_info_.clear();
  facts_ = StreamFacts{};
  // The old detector is released before the factory runs, so the two do not hold their resources
  // at the same time.
  media_det_.reset();
  media_det_ = detector_factory_();
  if (media_det_) {
    // The settings go in before SetFilename, because the limits have to cover the analysis from
    // its start.
    media_det_->SetQuickLook(quick_look_);
    media_det_->SetPictureOutput(picture_output_);
    media_det_->SetLimits(limits_);
  }
  // On this early exit the type chosen from the extension stands and the media text stays empty.
  if (!media_det_ || !media_det_->SetFilename(file_name)) return;
  media_info_ = "Source - " + file_name.string() + "\r\n";

  if (const std::optional<std::int32_t> count = media_det_->OutputStreams()) {
    info.SetStreams(*count);
    info.SetStreamKinds("");
    // The search may move the detector's current stream, so it comes before the stream is selected
    // for the length.
    const std::optional<std::int32_t> main_video = MainVideoStream(*count);
    std::optional<PictureSize> display_size;
    double len = 0;
    bool audio_taken = false;
    if (*count > 0) {
      // The movie lasts as long as its pictures: the main video stream's length, else the first stream's.
      media_det_->SetCurrentStream(main_video.value_or(0));
      if (const std::optional<double> length = media_det_->StreamLength()) {
        len = *length;
        info.SetDurationInSeconds(len);
        facts_.LengthText = LengthTextOf(len);
      } else {
        // A length of 0 has a meaning further down: with a video stream present, the file is then
        // classed as a still picture.
        info.SetDurationInSeconds(0);
        facts_.LengthText = "Unknown";
      }
      media_info_ += "Media length - " + facts_.LengthText;
    }
    for (std::int32_t i = 0; i < *count; ++i) {
      media_det_->SetCurrentStream(i);
      media_type_ = media_det_->StreamMediaType().value_or(TAMMediaType{});
      // A record of its own per stream: only the main video stream and the
      // first audio stream (what a player plays) give the movie's facts.
      StreamFacts own;
      media_info_ += DescribeMediaType(media_type_, len, own, media_det_->StreamCodecName()) + "\r\n";
      if (media_type_.majortype == MEDIATYPE_Video) {
        info.SetStreamKinds(info.StreamKinds() + "V");
        // An empty main_video equals no index, so without a main video stream no video facts are
        // copied.
        if (i == main_video) {
          CopyVideoFacts(own, facts_);
          // Pictures counted where the container could not be trusted, else its rate over the length.
          if (const std::optional<std::int64_t> counted = media_det_->VideoFrameCount()) {
            facts_.FrameCountText = std::to_string(*counted);
          }
          display_size = media_det_->StreamDisplaySize();
        }
      }
      if (media_type_.majortype == MEDIATYPE_Audio) {
        info.SetStreamKinds(info.StreamKinds() + "A");
        if (!audio_taken) CopyAudioFacts(own, facts_);
        audio_taken = true;
        // Every audio stream is listed here, while the movie's own audio facts come from the first
        // one alone.
        facts_.AudioStreams.push_back({own.AudioFormatText, own.ChannelsText, media_det_->StreamLanguage().value_or("")});
      }
      // Worked out anew after each stream: "A" gives true, a following video or second audio
      // stream turns it false. Streams of other kinds add no letter and do not count.
      audio_only_ = info.StreamKinds() == "A";
      media_type_.Format.clear();
    }
    info.SetWidth(facts_.Width);
    info.SetHeight(facts_.Height);
    facts_.FrameSizeText = FormatText("%dx%d", {facts_.Width, facts_.Height});
    facts_.FrameRateText = FormatText("%2.2f", {facts_.FrameRate});
    info.SetDisplayWidth(facts_.Width);
    info.SetDisplayHeight(facts_.Height);
    // Stored size is the default; the shown size replaces it only when the detector gave one for
    // the main video stream.
    if (display_size) {
      info.SetDisplayWidth(display_size->Width);
      info.SetDisplayHeight(display_size->Height);
    }
  }

  info.SetFileType(kFileTypeVideo);
  if (info.StreamKinds().find('V') == std::string::npos) {
    info.SetFileType(kFileTypeAudio);
  } else if (info.DurationInSeconds() == 0.0) {
    // A still picture counts as one frame of one second.
    info.SetFileType(kFileTypeStill);
    // Replaces the letters gathered so far, so a zero-length file with "VA" also ends as "P".
    info.SetStreamKinds("P");
    info.SetFrameRate(1.0);
    info.SetDurationInSeconds(1.0);
  }
  // Uses the nominal rate, not the movie's own: 10 seconds give 100 frames for audio and 300 for
  // video at the default rate of 30.
  info.SetFrameCount(Round(info.FrameRate() * info.DurationInSeconds()));
  CountMovieFrames(info);
}

// Leaves the current stream at the last one tried, so callers must select their stream again. A
// stream whose type cannot be read is passed over.
std::optional<std::int32_t> TFileSource::MainVideoStream(std::int32_t count) {
  if (const std::optional<std::int32_t> main = media_det_->MainVideoStream()) return main;
  for (std::int32_t i = 0; i < count; ++i) {
    media_det_->SetCurrentStream(i);
    const std::optional<TAMMediaType> type = media_det_->StreamMediaType();
    if (type && type->majortype == MEDIATYPE_Video) return i;
  }
  return std::nullopt;
}

void TFileSource::CountMovieFrames(const TFileInfo& info) {
  if (info.FileType() == kFileTypeAudio || !media_det_) return;
  // A numerator of 0 marks an unknown rate; PlannedFrame and GetMovieFrameBitmap test for it
  // before they divide.
  facts_.MovieFrameRate = media_det_->VideoRate().value_or(MovieRate{0, 1, false});
  // Counted pictures where the container could not be trusted, else its rate over the length.
  const std::optional<std::int64_t> counted = media_det_->VideoFrameCount();
  // A still is one frame whatever was counted. Otherwise, without a count, 10 seconds at
  // 30000/1001 give 299.7, rounded to 300.
  facts_.MovieFrameCount = info.FileType() == kFileTypeStill ? 1
                           : counted                         ? *counted
                                                             : Round(facts_.MovieFrameRate.Value() * info.DurationInSeconds());
}

std::optional<ShownFrame> TFileSource::LastShownFrame() const {
  if (!media_det_) return std::nullopt;
  return media_det_->LastShownFrame();
}

ShownFrame TFileSource::PlannedFrame(std::int64_t frame_no) const {
  const MovieRate& rate = facts_.MovieFrameRate;
  ShownFrame planned;
  if (rate.num <= 0) return planned;
  // Exact: the frame k with k / rate <= frame_no / nominal rate < (k + 1) / rate.
  const double nominal = file_info_.FrameRate();
  // Nominal frame 31 at 30 per second, in a movie of 30000/1001, gives 30.97 and so index 30,
  // which starts at 1.001 seconds. The small addend keeps a quotient just under a whole number
  // from dropping a frame.
  planned.index = static_cast<std::int64_t>(
      std::floor(static_cast<double>(frame_no) * rate.num / (nominal * rate.den) + 1e-6));
  // Numbers past the end plan the last frame. A count of 0 sets no upper bound, and negative
  // numbers become 0 below.
  if (facts_.MovieFrameCount > 0) planned.index = std::min(planned.index, facts_.MovieFrameCount - 1);
  planned.index = std::max<std::int64_t>(0, planned.index);
  planned.start = static_cast<double>(planned.index) * rate.den / rate.num;
  return planned;
}

void TFileSource::SetOpen(bool value) {
  if (value) {
    OpenGraph();
  } else {
    CloseGraph();
  }
}

void TFileSource::OpenGraph() {
  open_ = true;
  std::error_code error;
  // The error_code overload reports failure without throwing. A missing file ends here with Open
  // true and nothing rendered.
  if (!std::filesystem::exists(file_name_, error)) return;
  graph_.ClearGraph();
  // The graph must be active before rendering, since RenderFile reports 1 for an inactive one.
  graph_.SetActive(true);
  last_ds_error_ = graph_.RenderFile(file_name_, media_det_.get());
  UpdateSeekCaps();
  open_ = true;
}

void TFileSource::CloseGraph() {
  open_ = false;
  graph_.SetActive(false);
  graph_.ClearGraph();
}

void TFileSource::UpdateSeekCaps() {
  // Cleared first, so an inactive graph leaves all three flags false.
  can_seek_time_ = false;
  can_seek_frame_ = false;
  can_seek_ = false;
  if (!graph_.Active()) return;
  if (audio_only_) {
    can_seek_time_ = graph_.SetTimeFormat(PlaybackGraph::TimeFormat::MediaTime);
  } else {
    // Seeking by frame is preferred; media time is tried only when the graph refuses it, so at
    // most one of the two flags is set.
    can_seek_frame_ = graph_.SetTimeFormat(PlaybackGraph::TimeFormat::Frame);
    if (!can_seek_frame_) can_seek_time_ = graph_.SetTimeFormat(PlaybackGraph::TimeFormat::MediaTime);
  }
  can_seek_ = can_seek_time_ || can_seek_frame_;
}

double TFileSource::FrameToSeconds(std::int64_t frame_no) const {
  const double rate = file_info_.FrameRate();
  if (rate == 0) return 0;
  return (1 / rate) * static_cast<double>(frame_no);
}

bool TFileSource::GetFrameBitmap(Bitmap32& bitmap, std::int64_t frame_no) {
  const double time = FrameToSeconds(frame_no);
  // Covers both the -1 held before the first file and the 0 of a file without pictures.
  if (frame_width_ <= 0 || frame_height_ <= 0) return false;
  return GrabBitmapAt(frame_width_, frame_height_, bitmap, time);
}

// Counts at the movie's own rate, unlike GetFrameBitmap: index 30 at 30000/1001 asks for about
// 1.0177 seconds, inside that frame's span of 1.001 to 1.0344.
bool TFileSource::GetMovieFrameBitmap(Bitmap32& bitmap, std::int64_t index) {
  const MovieRate& rate = facts_.MovieFrameRate;
  if (rate.num <= 0 || rate.den <= 0 || frame_width_ <= 0 || frame_height_ <= 0) return false;
  // The middle of the frame's time, so rounding cannot land on its neighbour.
  const double time = (static_cast<double>(index) + 0.5) * rate.den / rate.num;
  return GrabBitmapAt(frame_width_, frame_height_, bitmap, time);
}

void TFileSource::SetQuickLook(bool quick) {
  quick_look_ = quick;
  if (media_det_) media_det_->SetQuickLook(quick);
}

void TFileSource::SetPictureOutput(const std::optional<PictureOutput>& output) {
  picture_output_ = output;
  if (media_det_) media_det_->SetPictureOutput(output);
}

void TFileSource::PlanFrames(const std::vector<std::int64_t>& frame_numbers) {
  if (!media_det_ || frame_width_ <= 0 || frame_height_ <= 0) return;
  std::vector<double> seconds;
  seconds.reserve(frame_numbers.size());
  // The same conversion as in GetFrameBitmap, so the planned times equal exactly those the later
  // grabs ask for.
  for (const std::int64_t frame_no : frame_numbers) seconds.push_back(FrameToSeconds(frame_no));
  media_det_->PlanGrabs(seconds, frame_width_, frame_height_);
}

bool TFileSource::GrabBitmapAt(std::int32_t width, std::int32_t height, Bitmap32& bitmap, double time) {
  if (!media_det_) return false;
  return media_det_->GetBitmapBits(time, width, height, bitmap);
}

std::string TFileSource::FrameTimeText(std::int64_t frame_no) const {
  const ClockParts clock = ClockOf(FrameToSeconds(frame_no), file_info_.FrameRate());
  return ClockText(clock);
}

// Starts from the frame's own start time and rate, whereas FrameTimeText works from a nominal
// frame number.
std::string TFileSource::ShownFrameTimeText(const ShownFrame& frame) const {
  return ClockText(FrameClockOf(frame.start, facts_.MovieFrameRate.Value()));
}

}  // namespace kesta
