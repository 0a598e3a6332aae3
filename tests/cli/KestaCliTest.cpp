#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "FrameInJpeg.h"
#include "Subprocess.h"
#include "SuiteFolderTest.h"
#include "graphics/JpegCodec.h"
#include "tools/TestMovie.h"
#include "support/ScratchFolder.h"

namespace kesta {
namespace {
namespace fs = std::filesystem;
using testing::CliProcess;
using testing::RunCli;

using testing::FrameNumberIn;

// Movies shared by every test: a 3-second movie (90 frames) under a name with
// blanks, '#', '%' and non-ASCII letters, and a longer one for interrupting.
class KestaCliTest : public testing::SuiteFolderTest<KestaCliTest> {
protected:
  // GoogleTest calls this once before the first test of the suite, so the tests must leave these
  // movies unchanged. Their figures are built into the expectations: 90 frames in 3 seconds give
  // the positions, and the sound track kept in the short movie gives the "VA" of the JSON report.
  static void SetUpTestSuite() {
    MakeSuiteFolder("kesta-cli-test");
    TestMovieOptions shortMovie = TestMoviePreset("avi-mpeg4");
    shortMovie.frame_count = 90;
    MakeTestMovie(Movie(), shortMovie);
    TestMovieOptions longMovie = TestMoviePreset("avi-mpeg4");
    // Long enough to be still running when a signal arrives. The small picture and the missing
    // sound keep it cheap to make.
    longMovie.frame_count = 600;
    longMovie.width = 160;
    longMovie.height = 120;
    longMovie.audio_codec.clear();
    MakeTestMovie(LongMovie(), longMovie);
    std::ofstream(folder_ / "not a movie.avi") << "this is text, not a movie\n";
  }

  static fs::path Movie() { return folder_ / "trip #1 50% été.avi"; }
  static fs::path LongMovie() { return folder_ / "long.avi"; }
  // The result folder is named after the movie without its extension, with the blanks and special
  // characters of the name kept.
  fs::path IndexFolder() const { return out_ / "Index of trip #1 50% été"; }
};

// The three bad arguments stand before the good one, so a run that gave up at its first failure
// would leave no index and fail here.
TEST_F(KestaCliTest, FailedFilesAreNamedAndTheBatchGoesOn) {
  const fs::path missing = folder_ / "missing.avi";
  const auto result = RunCli({"--dir", out_.string(), "--quiet", missing.string(), folder_.string(),
                              (folder_ / "not a movie.avi").string(), Movie().string()});
  // Status 1 reports that a file failed although the run went on; the refused arguments and
  // settings in ExitStatuses give 2.
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_NE(result.err.find(missing.string() + ": No such file or directory"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find(folder_.string() + ": Is a directory"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("not a movie.avi: "), std::string::npos) << result.err;
  // The good file after the failures is indexed, and nothing is written for the others.
  EXPECT_TRUE(fs::exists(IndexFolder() / "index.html"));
  // Counts the direct entries of out_. The one allowed is the good movie's folder, so a folder
  // begun for a failed file, hidden or not, would make it 2.
  EXPECT_EQ(std::distance(fs::directory_iterator(out_), fs::directory_iterator()), 1);
  EXPECT_NE(result.out.find((IndexFolder() / "index.html").string()), std::string::npos) << result.out;
}

TEST_F(KestaCliTest, ExitStatuses) {
  const std::string dir = out_.string();
  const fs::path bad_settings = out_ / "bad.txt";
  // The bad value stands on the second line, which is where the ":2:" in the expected message
  // comes from.
  std::ofstream(bad_settings) << "Renderer=1\nFrameWidth=0\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  // Each case pairs the arguments with the exit status and a part of the error text. The refusals
  // must name the option or setting at fault and, for a settings file, its path and line.
  const std::vector<Case> cases = {
      {{"--quiet", "--output", "files", "--dir", dir, Movie().string()}, 0, ""},
      {{"--quiet", "--set", "Renderer=abc", "--dir", dir, Movie().string()}, 2, "Renderer='abc': Renderer takes 0 File"},
      {{"--every", "0", Movie().string()}, 2, "--every: 0 is not within 1 to 100"},
      {{"--type", "bmp", Movie().string()}, 2, "--type: 'bmp' is not one of jpg, png, gif"},
      {{"--nonsense", Movie().string()}, 2, "--nonsense"},
      {{"--settings", bad_settings.string(), Movie().string()}, 2, bad_settings.string() + ":2: FrameWidth"},
      {{"--quiet"}, 2, "FILE is required"},
  };
  for (const Case& c : cases) {
    const auto result = RunCli(c.args);
    EXPECT_EQ(result.status, c.status) << c.args[1] << "\n" << result.err;
    EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
  }
  const auto version = RunCli({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "1.0.0.9\n");
}

// Every file name in Folder and below, relative to it.
std::vector<std::string> Tree(const fs::path& folder) {
  std::vector<std::string> names;
  // Lexically: a temporary file may vanish between listing and naming it.
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    names.push_back(entry.path().lexically_relative(folder).string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The part is looked for in the whole relative path, so a folder whose name holds it would count
// once for itself and once for each entry below it.
std::size_t Count(const std::vector<std::string>& names, const std::string& part) {
  return static_cast<std::size_t>(std::count_if(names.begin(), names.end(), [&](const std::string& name) {
    return name.find(part) != std::string::npos;
  }));
}

// The hidden folder a running kesta-cli writes a result into until the movie is done.
fs::path StagingOf(const fs::path& folder, const CliProcess& child, const std::string& result) {
  // ".<result>.partial/<host>-<pid>-<random>": found by the child's process number once it is made.
  std::error_code error;
  const std::string pid = "-" + std::to_string(child.Pid()) + "-";
  for (const auto& entry : fs::directory_iterator(folder / ("." + result + ".partial"), error)) {
    if (entry.path().filename().string().find(pid) != std::string::npos) return entry.path();
  }
  return folder / ("." + result + ".partial") / "not made yet";
}

TEST_F(KestaCliTest, NoMovieOfARunOverwritesAnothersResult) {
  fs::create_directories(out_ / "d1");
  fs::create_directories(out_ / "d2");
  fs::copy_file(Movie(), out_ / "d1" / "clip.avi");
  fs::copy_file(Movie(), out_ / "d2" / "clip.avi");
  const fs::path sheets = out_ / "sheets";
  fs::create_directories(sheets);
  const std::string d1 = (out_ / "d1" / "clip.avi").string();
  const std::string d2 = (out_ / "d2" / "clip.avi").string();
  // The second movie of a name gets the name with a suffix of its own path, in
  // every run and whatever came first; the same movie keeps its folder.
  const auto twin = [](const std::string& name) {
    const std::string lead = "Index of clip [";
    return name.size() == lead.size() + 9 && name.starts_with(lead) && name.back() == ']' &&
           name.find_first_not_of("0123456789abcdef", lead.size()) == name.size() - 1;
  };
  for (const std::vector<std::string>& files : {std::vector<std::string>{d1, d2, d1}, std::vector<std::string>{d2}}) {
    std::vector<std::string> args = {"--quiet", "--every", "20", "--dir", sheets.string()};
    args.insert(args.end(), files.begin(), files.end());
    const auto result = RunCli(args);
    EXPECT_EQ(result.status, 0) << result.err;
    std::istringstream lines(result.out);
    std::vector<std::string> folders;
    for (std::string line; std::getline(lines, line);) {
      folders.push_back(fs::path(line.substr(line.find(": ") + 2)).parent_path().filename().string());
    }
    ASSERT_EQ(folders.size(), files.size()) << result.out;
    for (std::size_t i = 0; i < files.size(); ++i) {
      if (files[i] == d1) {
        EXPECT_EQ(folders[i], "Index of clip");
      } else {
        EXPECT_TRUE(twin(folders[i])) << folders[i];
      }
    }
    if (files.size() > 1) {
      EXPECT_NE(result.err.find(d2 + ": another movie has 'Index of clip'; this one goes to '" + folders[1] + "'"),
                std::string::npos) << result.err;
    }
  }
  // Each folder holds one whole result: its page, 5 frames, 5 thumbnails, the record and the owner mark.
  std::vector<std::string> folders;
  for (const auto& entry : fs::directory_iterator(sheets)) folders.push_back(entry.path().filename().string());
  ASSERT_EQ(folders.size(), 2u);
  for (const std::string& folder : folders) {
    const auto names = Tree(sheets / folder);
    EXPECT_EQ(names.size(), 13u) << folder;
    EXPECT_EQ(Count(names, "tmb_"), 5u) << folder;
    EXPECT_EQ(Count(names, ".tmp"), 0u) << folder;
  }
}

// A file in the way of the output folder is the user's: it stays, and the movie fails.
TEST_F(KestaCliTest, AFailedFileNamesTheReasonAndPrintsNoResult) {
  const fs::path movie_folder = out_ / "movies";
  fs::create_directories(movie_folder);
  fs::copy_file(Movie(), movie_folder / "m.avi");
  const std::string movie = (movie_folder / "m.avi").string();
  // A plain file under the very name the result folder needs. The run can read the movie but has
  // no place to put its result.
  const fs::path index = out_ / "Index of m";
  std::ofstream(index) << "in the way";
  // Appending an empty path adds the trailing separator, so the message names the place as a
  // folder: "Index of m/".
  const std::string err = "Cannot create: " + (index / "").string() + ": File exists";
  const auto plain = RunCli({"--quiet", "--dir", out_.string(), movie});
  EXPECT_EQ(plain.status, 1);
  EXPECT_EQ(plain.out, "");
  EXPECT_NE(plain.err.find(movie + ": " + err), std::string::npos) << plain.err;
  const auto json = RunCli({"--json", "--quiet", "--dir", out_.string(), movie});
  // The JSON report carries the reason alone, without the movie's path in front as on the error
  // stream, since the entry has its own "file" field.
  const auto report = nlohmann::json::parse(json.out)["files"][0];
  EXPECT_TRUE(report["output"].is_null());
  EXPECT_EQ(report["error"], err);
  EXPECT_EQ(Tree(out_), (std::vector<std::string>{"Index of m", "movies", "movies/m.avi"}));
  EXPECT_EQ(FileBytes(index), "in the way");
}

// With --open the command line opens each result once its movie is done, and
// nothing else: not without --open, not a movie that failed.
TEST_F(KestaCliTest, OpenOpensEachResultThatIsDone) {
  // A small script named xdg-open is put at the front of PATH in place of the desktop's opener. It
  // appends its first argument to opened.txt, one line per call, so the file records both how
  // often it was called and with what.
  const fs::path bin = out_ / "bin";
  const fs::path opened = out_ / "opened.txt";
  fs::create_directories(bin);
  std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened.string() << "'\n";
  // A file made by a stream has no execute permission, and a search along PATH would pass over it.
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  // Copied into a string before setenv, because the pointer from getenv may no longer be valid
  // once the variable changes.
  const std::string path = std::getenv("PATH");
  setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
  const auto without = RunCli({"--quiet", "--every", "50", "--dir", out_.string(), Movie().string()});
  const auto with = RunCli({"--quiet", "--open", "--every", "50", "--dir", out_.string(), Movie().string(),
                            (folder_ / "missing.avi").string()});
  // Restored as soon as both runs are over, so that later tests in this process do not find the
  // script.
  setenv("PATH", path.c_str(), 1);
  EXPECT_EQ(without.status, 0) << without.err;
  EXPECT_EQ(with.status, 1) << with.err;
  // The desktop's opener runs on its own: give it a moment.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!fs::exists(opened) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // The file can exist before its line is written, and an unwanted second call would come a little
  // later; the pause leaves time for both.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // Both runs share one record, so this single line also shows that the run without --open and the
  // missing movie opened nothing.
  EXPECT_EQ(FileBytes(opened), (IndexFolder() / "index.html").string() + "\n");
}

TEST_F(KestaCliTest, AMovieLargerThanTheFrameLimitIsNamedWithTheSizeUsed) {
  TestMovieOptions huge = TestMoviePreset("avi-mpeg4");
  huge.frame_count = 2;
  // Only the width is over the limit of 5000, which shows that one side is enough. Two frames keep
  // so large a movie quick to make.
  huge.width = 5120;
  huge.height = 2880;
  huge.audio_codec.clear();
  const fs::path movie = out_ / "huge.avi";
  MakeTestMovie(movie, huge);
  const auto result = RunCli({"--plan", "--size", "movie", movie.string()});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.err.find("huge.avi: the movie's 5120x2880 is larger than the 5000-pixel limit; frames are 320x240"),
            std::string::npos) << result.err;
}

TEST_F(KestaCliTest, PlanPrintsTheScheduleAndWritesNothing) {
  // The "f" makes the interval a number of frames; a bare number, as in the other tests, is a
  // percentage.
  const auto result = RunCli({"--plan", "--dir", out_.string(), "--every", "10f", Movie().string()});
  EXPECT_EQ(result.status, 0) << result.err;
  // 90 frames, 3 percent (3 frames) skipped at each end: 84 frames left, 8 captures 10 apart.
  EXPECT_NE(result.out.find("8 captures, 10 frames apart, from frame 3"), std::string::npos) << result.out;
  // Eight positions from 3 end at 3 + 7 * 10 = 73. The line break in the expected text makes sure
  // that no ninth one follows.
  EXPECT_NE(result.out.find("Positions: 3 13 23 33 43 53 63 73\n"), std::string::npos) << result.out;
  EXPECT_TRUE(fs::is_empty(out_));
}

TEST_F(KestaCliTest, JsonReportDescribesTheMovieTheScheduleAndTheOutput) {
  const auto result = RunCli({"--json", "--quiet", "--dir", out_.string(), Movie().string(),
                              (folder_ / "missing.avi").string()});
  EXPECT_EQ(result.status, 1) << result.err;
  const auto report = nlohmann::json::parse(result.out);
  // An assertion that ends the test, as the entries are indexed next; the same holds for the other
  // size checks that stand before an index.
  ASSERT_EQ(report["files"].size(), 2u);
  const auto& movie = report["files"][0];
  EXPECT_EQ(movie["file"], Movie().string());
  EXPECT_TRUE(movie["error"].is_null());
  const auto& facts = movie["facts"];
  EXPECT_EQ(facts["Width"], 320);
  EXPECT_EQ(facts["Height"], 240);
  EXPECT_EQ(facts["FrameCount"], 90);
  EXPECT_DOUBLE_EQ(facts["DurationInSeconds"].get<double>(), 3.0);
  EXPECT_EQ(facts["StreamKinds"], "VA");
  EXPECT_EQ(facts["FrameSizeText"], "320x240");

  // Every 2 percent of the 84 frames between the skipped ends: 42 captures, 2 frames apart.
  const auto& schedule = movie["schedule"];
  // Two percent of 84 frames is 1.68, and the step is 2 whole frames. The last of the 42 captures
  // is at 3 + 2 * 41 = 85, still before the skipped end, which begins at frame 87.
  EXPECT_EQ(schedule["FirstFrame"], 3);
  EXPECT_EQ(schedule["FrameTotal"], 42);
  EXPECT_EQ(schedule["CaptureStep"], 2);
  const auto positions = schedule["positions"].get<std::vector<std::int64_t>>();
  ASSERT_EQ(positions.size(), 42u);
  for (std::size_t k = 0; k < positions.size(); ++k) EXPECT_EQ(positions[k], 3 + 2 * static_cast<std::int64_t>(k));

  const auto& output = movie["output"];
  EXPECT_EQ(fs::path(output["folder"].get<std::string>()), IndexFolder() / "");  // with its trailing separator
  EXPECT_TRUE(output["stopped_folder"].is_null());
  EXPECT_EQ(output["failures"], nlohmann::json::array());
  EXPECT_EQ(fs::path(output["result"].get<std::string>()), IndexFolder() / "index.html");
  std::vector<fs::path> frames;
  std::size_t thumbnails = 0;
  for (const auto& file : output["files"]) {
    const fs::path path = file.get<std::string>();
    EXPECT_TRUE(fs::exists(path)) << path;
    // The list also names files that are no pictures, such as the page.
    if (path.extension() != ".jpg") continue;
    if (path.filename().string().rfind("tmb_", 0) == 0) {
      ++thumbnails;
    } else {
      frames.push_back(path);
    }
  }
  EXPECT_EQ(thumbnails, 42u);
  ASSERT_EQ(frames.size(), 42u);
  // The report's order is not relied on. Sorting by name must give the order of capture, or
  // frames[k] would not belong to positions[k] below.
  std::sort(frames.begin(), frames.end());
  // The pictures are the frames the schedule names.
  for (std::size_t k : {std::size_t{0}, std::size_t{20}, std::size_t{41}}) EXPECT_EQ(FrameNumberIn(frames[k]), positions[k]);

  const auto& missing = report["files"][1];
  // A file that fails still has its entry in the report, at its place on the command line, with
  // null for everything that could not be found out.
  EXPECT_EQ(missing["error"], "No such file or directory");
  EXPECT_TRUE(missing["facts"].is_null() && missing["schedule"].is_null() && missing["output"].is_null());
}

TEST_F(KestaCliTest, InterruptStopsAfterTheCurrentFrameAndKeepsThePage) {
  for (const auto& [signal_number, status] : {std::pair{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}}) {
  SCOPED_TRACE(signal_number);
  const fs::path folder = out_ / "Index of long (stopped)";
  fs::remove_all(folder);
  CliProcess child({"--json", "--dir", out_.string(), "--every", "1f", "--no-avoid", LongMovie().string(),
                    Movie().string()});
  // Wait until a few frames are written, then press Ctrl+C.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  auto frames_written = [&] {
    const fs::path staging = StagingOf(out_, child, "Index of long");
    std::error_code error;
    std::ptrdiff_t count = 0;
    for (const auto& entry : fs::directory_iterator(staging, error)) count += entry.path().extension() == ".jpg";
    return count;
  };
  while (frames_written() < 6 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_EQ(kill(child.Pid(), signal_number), 0);
  const auto result = child.Wait();
  EXPECT_EQ(result.status, status) << result.err;
  EXPECT_NE(result.err.find("Interrupted after"), std::string::npos) << result.err;

  const auto report = nlohmann::json::parse(result.out);
  ASSERT_EQ(report["files"].size(), 1u);  // the second file is not started
  const auto positions = report["files"][0]["schedule"]["positions"].get<std::vector<std::int64_t>>();
  EXPECT_GE(positions.size(), 3u);
  EXPECT_LT(positions.size(), 600u);
  // The stopped run's page is kept beside the result folder and lists exactly the frames done.
  EXPECT_EQ(fs::path(report["files"][0]["output"]["stopped_folder"].get<std::string>()), folder);
  EXPECT_FALSE(fs::exists(out_ / "Index of long"));
  EXPECT_NE(result.err.find("the pages of this run are in " + folder.string()), std::string::npos) << result.err;
  const std::string page = FileBytes(folder / "index.html");
  std::size_t links = 0;
  for (auto at = page.find("<img "); at != std::string::npos; at = page.find("<img ", at + 1)) ++links;
  EXPECT_EQ(links, positions.size());
  EXPECT_EQ(Count(Tree(folder), ".tmp"), 0u);
  }
}

TEST_F(KestaCliTest, ASecondSignalEndsAtOnceAndLeavesNoTemporaryFile) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    CliProcess child({"--quiet", "--dir", out_.string(), "--every", "1f", "--no-avoid", "--type", "png",
                      "--size", "1600x1200", LongMovie().string()});
    fs::path folder = StagingOf(out_, child, "Index of long");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (Count(fs::exists(folder) ? Tree(folder) : std::vector<std::string>{}, ".png") < 2 &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      folder = StagingOf(out_, child, "Index of long");
    }
    // Two different signals back to back: the kernel cannot merge them, and the
    // second arrives before the program can finish its frame and write a page.
    ASSERT_EQ(kill(child.Pid(), SIGHUP), 0);
    ASSERT_EQ(kill(child.Pid(), SIGTERM), 0);
    const auto result = child.Wait();
    // The signal handled second ends the program; the kernel picks the order.
    EXPECT_TRUE(result.status == 128 + SIGHUP || result.status == 128 + SIGTERM) << result.status << result.err;
    EXPECT_EQ(Count(Tree(folder), ".tmp"), 0u);
    EXPECT_FALSE(fs::exists(folder / "index.html"));  // ended at once: no page
    EXPECT_FALSE(fs::exists(out_ / "Index of long"));
    fs::remove_all(folder);
  }
}

}  // namespace
}  // namespace kesta

namespace kesta {
namespace {

// Every file below Folder with its bytes, by path relative to Folder; of a
// result's record only that it is there, as it holds the times of the files.
std::map<std::string, std::string> Contents(const fs::path& folder) {
  // Keyed by path, so two folders compare equal whatever order the iterator visits them in.
  // Folders are left out, so an empty one makes no difference.
  std::map<std::string, std::string> contents;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const bool record = entry.path().filename() == "kesta.json";
    contents[fs::relative(entry.path(), folder).string()] = record ? "" : FileBytes(entry.path());
  }
  return contents;
}

// Several movies at once write byte for byte what one at a time writes, in the
// same folders (two movies of one name included), and report in the order of
// the command line with the same exit status.
TEST_F(KestaCliTest, SeveralMoviesAtOnceWriteWhatOneAtATimeWrites) {
  fs::create_directories(out_ / "d1");
  fs::create_directories(out_ / "d2");
  fs::copy_file(Movie(), out_ / "d1" / "clip.avi");
  fs::copy_file(LongMovie(), out_ / "d2" / "clip.avi");
  const std::vector<std::string> files = {(out_ / "d1" / "clip.avi").string(), LongMovie().string(),
                                          (folder_ / "missing.avi").string(), (out_ / "d2" / "clip.avi").string(),
                                          Movie().string()};
  std::map<std::string, nlohmann::json> reports;
  for (const char* jobs : {"1", "3", "0"}) {
    SCOPED_TRACE(jobs);
    fs::create_directories(out_ / jobs);
    std::vector<std::string> args = {"--json", "--quiet", "--jobs", jobs, "--every", "10", "--counter", "frame",
                                     "--dir", (out_ / jobs).string()};
    args.insert(args.end(), files.begin(), files.end());
    const auto result = RunCli(args);
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_NE(result.err.find("'Index of clip'; this one goes to 'Index of clip ["), std::string::npos) << result.err;
    reports[jobs] = nlohmann::json::parse(result.out)["files"];
    ASSERT_EQ(reports[jobs].size(), files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
      EXPECT_EQ(reports[jobs][i]["file"], files[i]);
      EXPECT_EQ(reports[jobs][i]["schedule"], reports["1"][i]["schedule"]) << files[i];
    }
    EXPECT_EQ(Contents(out_ / jobs), Contents(out_ / "1"));
  }
  EXPECT_EQ(Contents(out_ / "1").size(), 4u * 23u);  // four movies: 10 frames, 10 thumbnails, the page, the record and the mark each
}

TEST_F(KestaCliTest, AnInterruptStopsEveryRunningMovieCleanly) {
  fs::copy_file(LongMovie(), out_ / "other.avi");
  CliProcess child({"--json", "--jobs", "2", "--dir", out_.string(), "--every", "1f", "--no-avoid",
                    LongMovie().string(), (out_ / "other.avi").string(), Movie().string()});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  auto thumbnails_of_other = [&] {
    const fs::path staging = StagingOf(out_, child, "Index of other");
    std::error_code error;
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(staging, error)) {
      count += entry.path().filename().string().starts_with("tmb_");
    }
    return count;
  };
  while (thumbnails_of_other() < 4 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_EQ(kill(child.Pid(), SIGINT), 0);
  const auto result = child.Wait();
  EXPECT_EQ(result.status, 130) << result.err;
  const auto report = nlohmann::json::parse(result.out);
  ASSERT_EQ(report["files"].size(), 2u);  // the third file is not started
  for (const char* name : {"long", "other"}) {
    SCOPED_TRACE(name);
    const auto& file = report["files"][name == std::string("long") ? 0 : 1];
    const auto positions = file["schedule"]["positions"].get<std::vector<std::int64_t>>();
    EXPECT_LT(positions.size(), 600u);
    // Each page lists exactly the frames done, each with its two files.
    const fs::path folder = out_ / (std::string("Index of ") + name + " (stopped)");
    const std::string page = FileBytes(folder / "index.html");
    std::size_t links = 0;
    for (auto at = page.find("<img "); at != std::string::npos; at = page.find("<img ", at + 1)) ++links;
    EXPECT_EQ(links, positions.size());
    EXPECT_EQ(Count(Tree(folder), "tmb_"), positions.size());
    EXPECT_EQ(Count(Tree(folder), ".tmp"), 0u);
  }
}

}  // namespace
}  // namespace kesta
