#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>

#include "support/MovieFolder.h"
#include "core/Error.h"
#include "media/FileSource.h"
#include "media/MovieInput.h"

namespace kesta {
namespace {

namespace fs = std::filesystem;
using testing::MovieFolder;

class Descriptor {
public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  int Get() const { return fd_; }

private:
  int fd_;
};

// A listening socket on 127.0.0.1 that records whether anyone connected.
class LocalListener {
public:
  LocalListener() : socket_(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(socket_.Get(), reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(socket_.Get(), 4) != 0 ||
        getsockname(socket_.Get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      throw Error("cannot listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
  }
  int Port() const { return port_; }
  bool Connected() const {
    pollfd waiting{socket_.Get(), POLLIN, 0};
    return poll(&waiting, 1, 0) > 0;
  }

private:
  Descriptor socket_;
  int port_ = 0;
};

// Records every open of a file.
class OpenWatch {
public:
  explicit OpenWatch(const fs::path& file) : inotify_(inotify_init1(IN_NONBLOCK)) {
    if (inotify_add_watch(inotify_.Get(), file.c_str(), IN_OPEN | IN_ACCESS) < 0) throw Error("cannot watch " + file.string());
  }
  bool Opened() const {
    char events[4096];
    return read(inotify_.Get(), events, sizeof events) > 0;
  }

private:
  Descriptor inotify_;
};

void WriteText(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// Playlists and manifests that name a local listener and another local movie,
// renamed as movies: opening them must touch neither.
TEST(MediaDetectorHostileTest, MovieCannotReachTheNetworkOrAnotherFile) {
  MovieFolder& folder = MovieFolder::Shared();
  const fs::path canary = folder.Path() / "canary.mpg";
  fs::copy_file(folder.Movie("mpg"), canary, fs::copy_options::overwrite_existing);
  LocalListener listener;
  const std::string remote = "http://127.0.0.1:" + std::to_string(listener.Port()) + "/segment.ts";
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"playlist.mp4", "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXT-X-MEDIA-SEQUENCE:0\n#EXTINF:10.0,\n" + remote +
                           "\n#EXTINF:10.0,\n" + canary.string() + "\n#EXTINF:10.0,\nfile:" + canary.string() +
                           "\n#EXT-X-ENDLIST\n"},
      {"list.avi", "ffconcat version 1.0\nfile '" + canary.string() + "'\nfile '" + remote + "'\n"},
      {"manifest.mpg",
       "<?xml version=\"1.0\"?>\n<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" type=\"static\" "
       "mediaPresentationDuration=\"PT3S\"><Period><AdaptationSet><Representation id=\"1\" bandwidth=\"1000\">"
       "<BaseURL>" + remote + "</BaseURL></Representation></AdaptationSet></Period></MPD>\n"},
      {"session.avi", "v=0\no=- 0 0 IN IP4 127.0.0.1\ns=x\nc=IN IP4 127.0.0.1\nt=0 0\nm=video " +
                          std::to_string(listener.Port()) + " RTP/AVP 96\na=rtpmap:96 H264/90000\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = folder.Path() / c.name;
    WriteText(file, c.text);
    OpenWatch watch(canary);
    TFileSource source;
    source.SetFileName(file);
    EXPECT_EQ(source.MediaInfo(), "");
    Bitmap32 picture;
    EXPECT_FALSE(source.GetFrameBitmap(picture, 0));
    EXPECT_THROW(source.SetOpen(true), Error);
    EXPECT_FALSE(listener.Connected());
    EXPECT_FALSE(watch.Opened());
  }
}

// The same movie is read normally, so the watch above would see a read.
TEST(MediaDetectorHostileTest, WatchSeesAnOrdinaryRead) {
  const fs::path movie = MovieFolder::Shared().Movie("mpg");
  OpenWatch watch(movie);
  TFileSource source;
  source.SetFileName(movie);
  EXPECT_TRUE(watch.Opened());
}

// The analysis of file is refused for its claim, which the message names, and no graph is built.
void ExpectClaimRefused(const fs::path& file, const std::string& refusal) {
  TFileSource source;
  try {
    source.SetFileName(file);
    ADD_FAILURE() << "analysed";
  } catch (const FrameSizeRefused& refused) {
    EXPECT_EQ(refused.what(), "The movie claims pictures of " + refusal);
  }
  EXPECT_EQ(source.MediaInfo(), "");
  EXPECT_THROW(source.SetOpen(true), FrameSizeRefused);
}

// A tiny file that claims pictures it cannot hold is refused before anything
// is decoded, with the claim in the message.
TEST(MediaDetectorHostileTest, PictureClaimsBeyondTheLimitsOrTheFileAreRefused) {
  const struct {
    const char* size;
    const char* refusal;  // after "The movie claims pictures of "
  } cases[] = {
      {"W12000 H12000", "12000x12000 pixels, more than 16384 a side or 8192x8192 in all"},
      {"W20000 H16", "20000x16 pixels, more than 16384 a side or 8192x8192 in all"},
      {"W16 H16 A65535:1", "16x16 pixels shown at 1048560x16, more than 16384 a side or 8192x8192 in all"},
      {"W4096 H4096", "4096x4096 pixels, more than a file of 137 bytes can hold"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    const fs::path file = MovieFolder::Shared().Path() / "huge frame.avi";
    const std::string header = std::string("YUV4MPEG2 ") + c.size + " F30:1 Ip C420jpeg\nFRAME\n";
    WriteText(file, header + std::string(137 - header.size(), '\x80'));
    ExpectClaimRefused(file, c.refusal);
  }
}

// A picture file named as a movie whose header claims a size no memory holds:
// FFmpeg's trial decoding refuses the size and leaves it unknown, so the
// header's claim is read and refused before anything is decoded.
std::string BigEndian32(std::uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
          static_cast<char>(value)};
}

// A 74-byte PNG file: the signature, a header claiming width x height, a few
// zlib bytes of pixels and the end. Chunk checksums are left 0: the claim is
// read before anything that checks them.
std::string PngClaiming(std::uint32_t width, std::uint32_t height) {
  const auto chunk = [](const std::string& type, const std::string& data) {
    return BigEndian32(static_cast<std::uint32_t>(data.size())) + type + data + std::string(4, '\0');
  };
  const std::string header = BigEndian32(width) + BigEndian32(height) + std::string("\x08\x00\x00\x00\x00", 5);
  const std::string pixels("\x78\xDA\x63\x60\x18\x05\xA3\x60\x14\x8C\x54\x00\x00\x00\x00\x00\x00", 17);
  return std::string("\x89PNG\r\n\x1A\n", 8) + chunk("IHDR", header) + chunk("IDAT", pixels) + chunk("IEND", "");
}

// The test picture's JPEG with the frame header (SOF0) patched to claim width x height.
std::string JpegClaiming(std::uint16_t width, std::uint16_t height) {
  std::ifstream in(MovieFolder::Shared().Movie("jpg"), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t frame = bytes.find("\xFF\xC0");
  if (frame == std::string::npos) return {};
  bytes[frame + 5] = static_cast<char>(height >> 8);
  bytes[frame + 6] = static_cast<char>(height);
  bytes[frame + 7] = static_cast<char>(width >> 8);
  bytes[frame + 8] = static_cast<char>(width);
  return bytes;
}

TEST(MediaDetectorHostileTest, PictureFilesClaimingImpossibleSizesAreRefused) {
  const struct {
    const char* name;
    std::string bytes;
    const char* refusal;  // after "The movie claims pictures of "
  } cases[] = {
      {"png claiming.avi", PngClaiming(100000, 100000), "100000x100000 pixels, more than 16384 a side or 8192x8192 in all"},
      {"jpeg claiming.avi", JpegClaiming(60000, 60000), "60000x60000 pixels, more than 16384 a side or 8192x8192 in all"},
      {"jpeg claiming.jpg", JpegClaiming(9000, 9000), "9000x9000 pixels, more than 16384 a side or 8192x8192 in all"},
  };
  EXPECT_EQ(cases[0].bytes.size(), 74u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.bytes.empty());
    const fs::path file = MovieFolder::Shared().Path() / c.name;
    WriteText(file, c.bytes);
    ExpectClaimRefused(file, c.refusal);
  }
}

// A valid movie followed by gigabytes of nothing: a grab far into it would
// read for minutes, the time budget ends it with no picture.
TEST(MediaDetectorHostileTest, TimeBudgetEndsEndlessReading) {
  const fs::path file = MovieFolder::Shared().Path() / "endless.mpg";
  fs::copy_file(MovieFolder::Shared().Movie("mpg"), file, fs::copy_options::overwrite_existing);
  std::error_code error;
  fs::resize_file(file, 8LL << 30, error);
  if (error) GTEST_SKIP() << "no sparse 8 GiB file here: " << error.message();
  const auto previous = SetMovieOperationBudget(std::chrono::milliseconds(1000));
  TFileSource source;
  source.SetFileName(file);
  Bitmap32 picture;
  const auto start = std::chrono::steady_clock::now();
  // The grab that ran out of its budget fails with the reason, and gives no picture.
  EXPECT_THROW(source.GrabBitmapAt(320, 240, picture, 3000.0), GrabFailed);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  SetMovieOperationBudget(previous);
  fs::remove(file);
  EXPECT_TRUE(picture.Empty());
  EXPECT_LT(elapsed, std::chrono::seconds(30));  // unguarded, this read takes minutes
}

}  // namespace
}  // namespace kesta
