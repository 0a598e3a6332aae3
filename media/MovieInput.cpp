#include "media/MovieInput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/mem.h>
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

// The descriptor of a regular file opened for reading; a descriptor of
// anything else (a directory, a pipe, a device) is refused as a path would be.
void CheckRegularFile(int descriptor) {
  struct stat status {};
  if (fstat(descriptor, &status) != 0) throw FFmpegError(AVERROR(errno));
  if (S_ISDIR(status.st_mode)) throw FFmpegError(AVERROR(EISDIR));
  if (!S_ISREG(status.st_mode)) throw FFmpegError(AVERROR(EPERM));
}

constexpr int kReadBufferBytes = 32768;

}  // namespace

// Reads the movie through its descriptor with pread, so no path is opened
// while demuxing and the descriptor's own offset is never shared state.
struct MovieInput::FileReader {
  FileReader(int descriptor, bool owned, const AVIOInterruptCB& interrupt) : fd(descriptor), owns(owned) {
    auto* buffer = static_cast<unsigned char*>(av_malloc(kReadBufferBytes));
    if (buffer == nullptr) throw FFmpegError(AVERROR(ENOMEM));
    io = avio_alloc_context(buffer, kReadBufferBytes, 0, this, &Read, nullptr, &Seek);
    if (io == nullptr) {
      av_free(buffer);
      throw FFmpegError(AVERROR(ENOMEM));
    }
    io->seekable = AVIO_SEEKABLE_NORMAL;
    interrupted = interrupt;
  }
  ~FileReader() {
    if (io != nullptr) av_freep(&io->buffer);
    avio_context_free(&io);
    if (owns) close(fd);
  }
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  static int Read(void* opaque, std::uint8_t* buffer, int size) {
    auto* reader = static_cast<FileReader*>(opaque);
    if (reader->interrupted.callback(reader->interrupted.opaque) != 0) return AVERROR_EXIT;
    while (true) {
      const ssize_t got = pread(reader->fd, buffer, static_cast<std::size_t>(size), reader->position);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return AVERROR(errno);
      if (got == 0) return AVERROR_EOF;
      reader->position += got;
      return static_cast<int>(got);
    }
  }

  static std::int64_t Seek(void* opaque, std::int64_t offset, int whence) {
    auto* reader = static_cast<FileReader*>(opaque);
    struct stat status {};
    if ((whence & AVSEEK_SIZE) != 0 || whence == SEEK_END) {
      if (fstat(reader->fd, &status) != 0) return AVERROR(errno);
      if ((whence & AVSEEK_SIZE) != 0) return status.st_size;
    }
    std::int64_t target = offset;
    if (whence == SEEK_CUR) target += reader->position;
    if (whence == SEEK_END) target += status.st_size;
    if (target < 0) return AVERROR(EINVAL);
    reader->position = target;
    return target;
  }

  int fd;
  bool owns;
  off_t position = 0;
  AVIOInterruptCB interrupted{};
  AVIOContext* io = nullptr;
};

std::chrono::milliseconds SetMovieOperationBudget(std::chrono::milliseconds budget) {
  return std::chrono::milliseconds(g_budget_ms.exchange(budget.count()));
}

MovieInput::MovieInput(const fs::path& file_name, MovieWatch* watch)
    : interrupt_(std::make_unique<Interrupt>(Interrupt{{}, watch})) {
  try {
    // Non-blocking, so a named pipe given as a movie cannot hold the open.
    const int descriptor = open(file_name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) throw FFmpegError(AVERROR(errno));
    reader_ = std::make_unique<FileReader>(descriptor, true, AVIOInterruptCB{Interrupted, interrupt_.get()});
    Open(file_name);
  } catch (const FFmpegError&) {
    if (watch != nullptr) watch->Check();  // an open the movie's limits ended says so
    throw;
  }
}

MovieInput::MovieInput(int descriptor, const fs::path& file_name, MovieWatch* watch)
    : interrupt_(std::make_unique<Interrupt>(Interrupt{{}, watch})) {
  try {
    reader_ = std::make_unique<FileReader>(descriptor, false, AVIOInterruptCB{Interrupted, interrupt_.get()});
    Open(file_name);
  } catch (const FFmpegError&) {
    if (watch != nullptr) watch->Check();
    throw;
  }
}

void MovieInput::Open(const fs::path& file_name) {
  RouteFFmpegLogToDebugTrace();
  CheckRegularFile(reader_->fd);
  StartOperation();
  // The name only helps probing by its extension: the bytes come from the descriptor.
  const std::string url = file_name.string();

  const AVInputFormat* input_format = nullptr;
  CheckAV(av_probe_input_buffer2(reader_->io, &input_format, url.c_str(), nullptr, 0, kProbeBytes));
  // The image demuxer opens files by name (numbered sequences among them); its
  // pipe form reads the same picture from the one file already open.
  if (std::string_view(input_format->name) == "image2") input_format = av_find_input_format("image2pipe");
  if (Refused(input_format)) throw FFmpegError(AVERROR(EPERM));

  format_.reset(avformat_alloc_context());
  if (!format_) throw FFmpegError(AVERROR(ENOMEM));
  format_->pb = reader_->io;
  format_->interrupt_callback = AVIOInterruptCB{Interrupted, interrupt_.get()};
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

MovieInput::~MovieInput() {
  format_.reset();  // it reads through the reader, so it goes first
  reader_.reset();
}

void MovieInput::StartOperation() {
  interrupt_->deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(g_budget_ms.load());
}

bool MovieInput::TimeUp() const { return Interrupted(interrupt_.get()) != 0; }

MovieWatch* MovieInput::Watch() const { return interrupt_->watch; }

}  // namespace kesta
