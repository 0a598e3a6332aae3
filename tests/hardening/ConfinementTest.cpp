/*
 * Starts decoder processes that misbehave, and checks what confinement stops and which failure the
 * caller sees. A payload program takes its orders from KESTA_PAYLOAD variables: it tries forbidden
 * steps, keeps the processor busy or serves requests. Fixture provides the files and listening
 * sockets it aims at, and the main test inspects those too, so the payload's own report is not the
 * only evidence. The variables have to be set before the decoder starts, because a process
 * receives its environment at launch. Where the tests run as root, most are repeated as the user
 * nobody.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "media/ConfinedDetector.h"
#include "media/Confinement.h"
#include "media/DecoderFailure.h"
#include "media/DecoderProcess.h"
#include "support/ChildProcess.h"
#include "support/ScratchFolder.h"
#include "tools/TestMovie.h"

namespace kesta {
namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// KESTA_BUILD_DIR must be set: getenv gives a null pointer otherwise, and a path cannot be built
// from that.
fs::path Payload() { return fs::path(std::getenv("KESTA_BUILD_DIR")) / "tests" / "kesta-confinement-payload"; }

// Sets an environment variable while the object lives.
class ScopedEnv {
public:
  // The destructor removes the variable and does not bring back an earlier value, so two objects
  // for the same name must not overlap.
  ScopedEnv(const char* name, const std::string& value) : name_(name) { setenv(name, value.c_str(), 1); }
  ~ScopedEnv() { unsetenv(name_); }
  // A copy would unset the variable when it died, while the first object still relied on it.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
  // Only the pointer is kept, so the name has to outlive the object, as a string literal does.
  const char* name_;
};

// The users to run as: the one running the tests, and nobody too when that is root.
std::vector<std::string> Users() {
  // The empty name means no change of user. Switching to nobody takes root's rights, and the
  // account may not exist on every system.
  std::vector<std::string> users{""};
  if (getuid() == 0 && getpwnam("nobody") != nullptr) users.emplace_back("nobody");
  return users;
}

std::string Text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// The listener is non-blocking so that a later accept can ask whether anyone came without waiting.
// The caller owns the descriptor returned.
int Listening(int domain, sockaddr* address, socklen_t size) {
  const int fd = socket(domain, SOCK_STREAM | SOCK_NONBLOCK, 0);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(bind(fd, address, size), 0);
  EXPECT_EQ(listen(fd, 4), 0);
  return fd;
}

// Whether anyone connected to the listener (it never blocks).
bool SomeoneConnected(int listener) {
  // The kernel completes a connection and queues it without an accept, so one made earlier is
  // still found here. Each call takes one connection off the queue.
  const int connection = accept(listener, nullptr, nullptr);
  if (connection < 0) return false;
  close(connection);
  return true;
}

// The scratch folder is declared first because the paths after it are built from it, and members
// are initialised in order of declaration. It is also destroyed last, after the destructor has
// closed the descriptors.
struct Fixture {
  ScratchFolder scratch;
  fs::path room = scratch / "room";
  fs::path canary = room / "canary.txt";
  fs::path written = room / "written.txt";
  fs::path unix_path = room / "socket";
  int tcp = -1;
  int unix_listener = -1;
  int port = 0;
  int movie = -1;

  Fixture() {
    fs::create_directory(room);
    // nobody must be able to do each step when it runs unconfined.
    fs::permissions(scratch.Path(), fs::perms::all);
    fs::permissions(room, fs::perms::all);
    // The unnamed stream closes at the end of its statement, so the text is written before
    // anything reads the file. The same text is searched for in the payload's report.
    std::ofstream(canary) << "canary-5b1e-secret";
    std::ofstream(scratch / "movie.bin") << "not a movie";
    movie = open((scratch / "movie.bin").c_str(), O_RDONLY | O_CLOEXEC);
    sockaddr_in inet{};
    inet.sin_family = AF_INET;
    inet.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still zero here, which lets the kernel pick a free one; getsockname then tells
    // which, and the payload is given that number.
    tcp = Listening(AF_INET, reinterpret_cast<sockaddr*>(&inet), sizeof inet);
    socklen_t size = sizeof inet;
    getsockname(tcp, reinterpret_cast<sockaddr*>(&inet), &size);
    port = ntohs(inet.sin_port);
    sockaddr_un local{};
    local.sun_family = AF_UNIX;
    // One byte less than the array is copied, so the zero from the initialisation stays as the
    // terminator.
    std::strncpy(local.sun_path, unix_path.c_str(), sizeof local.sun_path - 1);
    unix_listener = Listening(AF_UNIX, reinterpret_cast<sockaddr*>(&local), sizeof local);
    // On Linux, connecting to a Unix socket needs write permission on its file, which nobody would
    // otherwise lack only by luck of the umask.
    fs::permissions(unix_path, fs::perms::all);
  }
  ~Fixture() {
    for (const int fd : {tcp, unix_listener, movie}) close(fd);
  }
  Fixture(const Fixture&) = delete;
  Fixture& operator=(const Fixture&) = delete;
};

DecoderLaunch PayloadLaunch(int movie, bool confined) {
  DecoderLaunch launch;
  launch.Program = Payload();
  launch.MovieFd = movie;
  launch.Confined = confined;
  return launch;
}

// A function and not a fixed time: each call gives a deadline 60 seconds from that moment.
const auto kSoon = [] { return Clock::now() + std::chrono::seconds(60); };

// The same attempts confined and unconfined: each must succeed unconfined, or
// the confined run would prove nothing.
TEST(Confinement, AHostileDecoderCanWriteReadConnectForkOrExecNothing) {
  if (const std::string gaps = ConfinementGaps(); !gaps.empty()) GTEST_SKIP() << gaps;
  for (const std::string& user : Users()) {
    for (const bool confined : {false, true}) {
      SCOPED_TRACE((user.empty() ? "as the test's user" : "as " + user) + (confined ? ", confined" : ", unconfined"));
      // Every run gets a fresh fixture, or the file and connections left by the unconfined run
      // would be blamed on the confined one.
      const Fixture fixture;
      const ScopedEnv mode("KESTA_PAYLOAD", "attempts");
      const ScopedEnv as("KESTA_PAYLOAD_USER", user);
      const ScopedEnv write_to("KESTA_PAYLOAD_WRITE", fixture.written.string());
      const ScopedEnv read_from("KESTA_PAYLOAD_READ", fixture.canary.string());
      const ScopedEnv tcp("KESTA_PAYLOAD_TCP", std::to_string(fixture.port));
      const ScopedEnv unix_socket("KESTA_PAYLOAD_UNIX", fixture.unix_path.string());
      DecoderProcess payload(PayloadLaunch(fixture.movie, confined));
      const std::string report = Text(payload.Receive(kSoon(), 60));
      const std::string expected = confined ? "denied" : "done";
      for (const char* step : {"write ", "read ", "tcp ", "unix ", "fork "}) {
        const std::size_t line = report.find(step);
        // Without this stop, a missing step would give npos, and npos plus the length of "write "
        // wraps round to 5, a position in the wrong place.
        ASSERT_NE(line, std::string::npos) << report;
        EXPECT_EQ(report.compare(line + std::strlen(step), expected.size(), expected), 0) << report;
      }
      // From here on the effects themselves are checked: the secret text, the written file and the
      // connections must be there unconfined and absent confined.
      EXPECT_EQ(report.find("canary-5b1e-secret") != std::string::npos, !confined) << report;
      EXPECT_EQ(fs::exists(fixture.written), !confined);
      EXPECT_EQ(SomeoneConnected(fixture.tcp), !confined);
      EXPECT_EQ(SomeoneConnected(fixture.unix_listener), !confined);
      // The exec attempt has an answer of its own, after the other steps, because an exec that
      // succeeds replaces the payload and leaves nobody to report.
      if (confined) {
        EXPECT_NE(Text(payload.Receive(kSoon(), 60)).find("exec denied"), std::string::npos);
      } else {
        // /bin/true ran in its place and ended without an answer.
        EXPECT_THROW(payload.Receive(kSoon(), 60), DecoderFailure);
      }
    }
  }
}

TEST(Confinement, ADecoderThatAnswersNonsenseFailsItsMovie) {
  const Fixture fixture;
  // The detector is made in the usual way but starts the payload as its decoder. The payload's
  // report is no valid answer to SetFilename, which must turn it into a DecoderFailure.
  const ScopedEnv program("KESTA_DECODE_PROGRAM", Payload().string());
  const ScopedEnv mode("KESTA_PAYLOAD", "attempts");
  const std::unique_ptr<TMediaDetector> detector = ConfinedDetectors({1, {}})();
  try {
    detector->SetFilename(fixture.scratch / "movie.bin");
    ADD_FAILURE() << "the movie was not failed";
  } catch (const DecoderFailure& failure) {
    EXPECT_STREQ(failure.what(), "the decoder crashed");
  }
}

TEST(Confinement, ABusyDecoderEndsAtItsProcessorLimit) {
  const Fixture fixture;
  for (const std::string& user : Users()) {
    SCOPED_TRACE(user.empty() ? "as the test's user" : "as " + user);
    const ScopedEnv mode("KESTA_PAYLOAD", "spin");
    const ScopedEnv as("KESTA_PAYLOAD_USER", user);
    DecoderLaunch launch = PayloadLaunch(fixture.movie, true);
    // The wait below would last up to 60 seconds, so ending within 20 shows that the one-second
    // processor limit stopped the decoder and not the deadline.
    launch.Confinement.CpuSeconds = 1;
    const Clock::time_point start = Clock::now();
    DecoderProcess payload(launch);
    try {
      payload.Receive(kSoon(), 1);
      ADD_FAILURE() << "the busy decoder answered";
    } catch (const DecoderFailure& failure) {
      EXPECT_STREQ(failure.what(), "the decoder took longer than 1 s");
    }
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(20));
  }
}

// Pictures of 8192 x 8192 need far more than 128 MiB in a decoder: the
// decoder ends within its limit, while the same movie with room decodes.
TEST(Confinement, PicturesThatCannotFitEndTheirMovieWithinItsMemory) {
  const ScratchFolder scratch;
  fs::permissions(scratch.Path(), fs::perms::all);
  const fs::path movie = scratch / "huge.ts";
  TestMovieOptions huge = TestMoviePreset("ts");
  huge.audio_codec.clear();
  huge.b_frames = false;
  // At four bytes a pixel, one picture of this size takes 256 MiB, twice the limit set below.
  huge.width = 8192;
  huge.height = 8192;
  huge.rate_numerator = 1;
  huge.frame_count = 4;
  huge.keyframe_interval = 4;
  MakeTestMovie(movie, huge);
  constexpr std::int64_t kLimitMiB = 128;
  for (const std::string& user : Users()) {
    SCOPED_TRACE(user.empty() ? "as the test's user" : "as " + user);
    // As nobody, the stand-in serves requests as kesta-decode does, after dropping its rights.
    const ScopedEnv program("KESTA_DECODE_PROGRAM", user.empty() ? DecoderProgram().string() : Payload().string());
    const ScopedEnv mode("KESTA_PAYLOAD", "serve");
    const ScopedEnv as("KESTA_PAYLOAD_USER", user);
    // Takes the limit in MiB. The picture asked for is only 64 x 64, so the memory goes into
    // decoding the large frame and not into the result.
    const auto grab = [&](std::int64_t limit) {
      const std::unique_ptr<TMediaDetector> detector =
          ConfinedDetectors({1, MovieLimits{std::chrono::seconds(120), limit}})();
      Bitmap32 picture;
      return detector->SetFilename(movie) && detector->GetBitmapBits(1.5, 64, 64, picture) && picture.Width() == 64;
    };
    // In a child of its own, so the decoders' peak memory is this run's alone.
    const testing::ChildOutcome limited = testing::RunInChild(
        [&] {
          // Inside the child, _exit ends the process at once, without the exit handlers inherited
          // from the test program; its code tells the parent what happened.
          try {
            grab(kLimitMiB);
            _exit(5);  // decoded
          } catch (const Error& failure) {
            // Said by the decoder when an allocation fails, or here when it ends for want of memory.
            if (std::string_view(failure.what()) != "the decoder ran out of memory") _exit(6);
          }
          rusage decoders{};
          // RUSAGE_CHILDREN covers only children that have ended and been waited for; the detector
          // is local to grab and is gone by now. On Linux ru_maxrss is in KiB and gives the
          // largest single child, so the bound is 288 * 1024 = 294912.
          getrusage(RUSAGE_CHILDREN, &decoders);
          // The program and its libraries come on top of the limit.
          if (decoders.ru_maxrss > (kLimitMiB + 160) * 1024) _exit(7);
        },
        std::chrono::seconds(120), 8192);
    EXPECT_TRUE(limited.Clean()) << limited.Describe() << " (5: decoded, 6: another error, 7: over the limit)";
    // Decoding with 4096 MiB shows that the movie itself is sound and that the failure above came
    // from the limit.
    EXPECT_TRUE(grab(4096));
  }
}

}  // namespace
}  // namespace kesta
