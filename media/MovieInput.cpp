#include "media/MovieInput.h"

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include "media/FFmpegError.h"
#include "media/FFmpegLog.h"
#include "media/MovieLimits.h"

namespace kesta {
namespace fs = std::filesystem;
namespace {

std::atomic<std::chrono::milliseconds::rep> g_budget_ms{30000};

constexpr std::int64_t kProbeBytes = 10 * 1024 * 1024;
constexpr std::int64_t kAnalyzeMicroseconds = 10 * 1000000LL;

// Demuxers that read further resources named inside the file: playlists,
// manifests, session descriptions, subtitle pairs and composition lists.
constexpr std::string_view kRefusedDemuxers[] = {"hls", "dash", "concat", "sdp", "rtp", "rtsp", "sap",
                                                  "vobsub", "imf", "ffconcat", "applehttp"};

bool Refused(const AVInputFormat* format) {
  if ((format->flags & AVFMT_NOFILE) != 0) return true;  // it opens its input by itself
  std::string_view names = format->name;
  while (!names.empty()) {
    const std::size_t comma = names.find(',');
    const std::string_view name = names.substr(0, comma);
    for (const std::string_view refused : kRefusedDemuxers) {
      if (name == refused) return true;
    }
    names = comma == std::string_view::npos ? std::string_view() : names.substr(comma + 1);
  }
  return false;
}

}  // namespace

struct MovieInput::Interrupt {
  std::chrono::steady_clock::time_point deadline;
  MovieWatch* watch = nullptr;
};

namespace {

// FFmpeg asks this between its steps: the operation's budget and the movie's own limits end it.
int Interrupted(void* opaque) {
  auto* interrupt = static_cast<MovieInput::Interrupt*>(opaque);
  const bool passed = interrupt->watch != nullptr && interrupt->watch->Passed();
  return std::chrono::steady_clock::now() > interrupt->deadline || passed ? 1 : 0;
}

struct DictionaryDeleter {
  void operator()(AVDictionary* dictionary) const { av_dict_free(&dictionary); }
};

// Options for every open: only the file protocol, and no external data references.
AVDictionary* LocalOnlyOptions() {
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  av_dict_set(&options, "enable_drefs", "0", 0);
  return options;
}

void CheckLocalFile(const fs::path& file_name) {
  std::error_code error;
  const fs::file_status status = fs::status(file_name, error);
  if (status.type() == fs::file_type::not_found) throw FFmpegError(AVERROR(ENOENT));
  if (status.type() == fs::file_type::directory) throw FFmpegError(AVERROR(EISDIR));
  if (status.type() != fs::file_type::regular) throw FFmpegError(AVERROR(EPERM));
}

}  // namespace

std::chrono::milliseconds SetMovieOperationBudget(std::chrono::milliseconds budget) {
  return std::chrono::milliseconds(g_budget_ms.exchange(budget.count()));
}

MovieInput::MovieInput(const fs::path& file_name, MovieWatch* watch)
    : interrupt_(std::make_unique<Interrupt>(Interrupt{{}, watch})) {
  try {
    Open(file_name);
  } catch (const FFmpegError&) {
    if (watch != nullptr) watch->Check();  // an open the movie's limits ended says so
    throw;
  }
}

void MovieInput::Open(const fs::path& file_name) {
  RouteFFmpegLogToDebugTrace();
  CheckLocalFile(file_name);
  StartOperation();
  const AVIOInterruptCB interrupt{Interrupted, interrupt_.get()};
  const std::string url = "file:" + fs::absolute(file_name).string();

  std::unique_ptr<AVDictionary, DictionaryDeleter> io_options(LocalOnlyOptions());
  AVIOContext* io = nullptr;
  {
    AVDictionary* raw = io_options.release();
    const int result = avio_open2(&io, url.c_str(), AVIO_FLAG_READ, &interrupt, &raw);
    io_options.reset(raw);
    CheckAV(result);
  }
  io_.reset(io);

  const AVInputFormat* input_format = nullptr;
  CheckAV(av_probe_input_buffer2(io_.get(), &input_format, url.c_str(), nullptr, 0, kProbeBytes));
  // The image demuxer opens files by name (numbered sequences among them); its
  // pipe form reads the same picture from the one file already open.
  if (std::string_view(input_format->name) == "image2") input_format = av_find_input_format("image2pipe");
  if (Refused(input_format)) throw FFmpegError(AVERROR(EPERM));

  format_.reset(avformat_alloc_context());
  if (!format_) throw FFmpegError(AVERROR(ENOMEM));
  format_->pb = io_.get();
  format_->interrupt_callback = interrupt;
  format_->probesize = kProbeBytes;
  format_->max_analyze_duration = kAnalyzeMicroseconds;

  std::unique_ptr<AVDictionary, DictionaryDeleter> options(LocalOnlyOptions());
  AVFormatContext* raw_format = format_.release();
  AVDictionary* raw_options = options.release();
  const int opened = avformat_open_input(&raw_format, url.c_str(), input_format, &raw_options);
  options.reset(raw_options);
  format_.reset(raw_format);  // freed and null when opening failed
  CheckAV(opened);
  CheckClaimedFrameSizes(format_.get());

  // Each stream's trial decoding refuses oversized frames too.
  std::vector<AVDictionary*> stream_options(format_->nb_streams + 1, nullptr);
  for (unsigned i = 0; i < format_->nb_streams; ++i) {
    av_dict_set_int(&stream_options[i], "max_pixels", kMaxFramePixels, 0);
  }
  const int analysed = avformat_find_stream_info(format_.get(), stream_options.data());
  for (AVDictionary*& dictionary : stream_options) av_dict_free(&dictionary);
  CheckAV(analysed);
  CheckClaimedFrameSizes(format_.get());
}

MovieInput::~MovieInput() = default;

void MovieInput::StartOperation() {
  interrupt_->deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(g_budget_ms.load());
}

bool MovieInput::TimeUp() const { return Interrupted(interrupt_.get()) != 0; }

MovieWatch* MovieInput::Watch() const { return interrupt_->watch; }

}  // namespace kesta
