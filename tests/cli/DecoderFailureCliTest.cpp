#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Subprocess.h"
#include "support/ScratchFolder.h"
#include "tools/TestMovie.h"

namespace kesta {
namespace {
namespace fs = std::filesystem;
using testing::RunCli;
using testing::RunResult;

// A decoder that crashes on one movie (a stand-in that aborts on its name)
// fails that movie with the reason; the next movie is indexed all the same.
TEST(DecoderFailureCliTest, ACrashedDecoderFailsItsMovieAndTheBatchGoesOn) {
  const ScratchFolder scratch;
  TestMovieOptions options = TestMoviePreset("mp4");
  options.frame_count = 60;
  const fs::path crashing = scratch / "crash here.mp4";
  const fs::path normal = scratch / "normal.mp4";
  MakeTestMovie(crashing, options);
  fs::copy_file(crashing, normal);
  const fs::path payload = fs::path(std::getenv("KESTA_BUILD_DIR")) / "tests" / "kesta-confinement-payload";
  setenv("KESTA_DECODE_PROGRAM", payload.c_str(), 1);
  setenv("KESTA_PAYLOAD", "serve", 1);
  setenv("KESTA_PAYLOAD_CRASH_ON", "crash here", 1);
  const RunResult run = RunCli({"--quiet", "--dir", (scratch / "out").string(), crashing.string(), normal.string()});
  for (const char* name : {"KESTA_DECODE_PROGRAM", "KESTA_PAYLOAD", "KESTA_PAYLOAD_CRASH_ON"}) unsetenv(name);
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find(crashing.string() + ": the decoder crashed"), std::string::npos) << run.err;
  EXPECT_NE(run.out.find(normal.string() + ": "), std::string::npos) << run.out;
  EXPECT_TRUE(fs::exists(scratch / "out" / "Index of normal" / "index.html"));
  EXPECT_FALSE(fs::exists(scratch / "out" / "Index of crash here"));
}

}  // namespace
}  // namespace kesta
