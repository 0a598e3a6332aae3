#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Subprocess.h"
#include "SuiteFolderTest.h"
#include "support/CutMovie.h"
#include "support/ScratchFolder.h"
#include "tools/TestMovie.h"

namespace kesta {
namespace {
namespace fs = std::filesystem;
using testing::CliProcess;
using testing::RunCli;

// A name that is not UTF-8 (Latin-1 é), as old archives have them.
const std::string kLatin1 = "latin1 caf\xe9.avi";

// Base64 (RFC 4648) decoded here, to check the report's bytes from outside the program.
std::string FromBase64(const std::string& text) {
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string bytes;
  unsigned bits = 0;
  int count = 0;
  for (const char c : text) {
    if (c == '=') break;
    bits = (bits << 6) | static_cast<unsigned>(letters.find(c));
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes.push_back(static_cast<char>((bits >> count) & 0xFF));
    }
  }
  return bytes;
}

// The name a report line or record gives under Key, byte for byte.
std::string NameBytes(const nlohmann::json& object, const std::string& key) {
  return object.contains(key + "_bytes") ? FromBase64(object[key + "_bytes"].get<std::string>())
                                         : object[key].get<std::string>();
}

std::vector<nlohmann::json> Lines(const fs::path& file) {
  std::vector<nlohmann::json> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

// Movies whose names meet in one folder, a cut movie and a long one, all short.
class ArchiveTasksTest : public testing::SuiteFolderTest<ArchiveTasksTest> {
protected:
  static void SetUpTestSuite() {
    MakeSuiteFolder("kesta-archive-tasks-test");
    TestMovieOptions movie = TestMoviePreset("avi-mpeg4");
    movie.frame_count = 30;
    movie.width = 64;
    movie.height = 48;
    movie.audio_codec.clear();
    MakeTestMovie(folder_ / "short.avi", movie);
    movie.frame_count = 900;
    movie.width = 320;
    movie.height = 240;
    MakeTestMovie(folder_ / "long.avi", movie);
    // Cut in half: the pictures end before the stated length, so the movie is done with a warning.
    testing::MakeCutMovie(folder_ / "cut.mp4");
  }

  // Copies of the short movie at Names under out_/movies, listed one a line in that order.
  fs::path MoviesAndList(const std::vector<std::string>& names) const {
    std::ofstream list(out_ / "list.txt", std::ios::binary);
    for (const std::string& name : names) {
      const fs::path movie = out_ / "movies" / name;
      fs::create_directories(movie.parent_path());
      fs::copy_file(folder_ / "short.avi", movie);
      list << movie.string() << '\n';
    }
    return out_ / "list.txt";
  }
};

// Two tasks at once over movies whose names meet (one name in two folders,
// one stem with two extensions, 240-byte names alike up to the cut, a name
// that is not UTF-8): each movie gets a folder of its own with its own record,
// the same in every later run however the list is shared.
TEST_F(ArchiveTasksTest, TasksSideBySideGiveEveryMovieItsOwnResult) {
  const std::string long_name(230, 'n');
  const std::vector<std::string> names = {"a/clip.avi",         "b/clip.avi",         "same stem.avi", "same stem.mkv",
                                          long_name + "1.avi", long_name + "2.avi", kLatin1};
  const fs::path list = MoviesAndList(names);
  const fs::path results = out_ / "results";
  const fs::path reports = out_ / "reports";
  fs::create_directories(results);
  fs::create_directories(reports);
  const auto task = [&](int index, int count, const std::string& report) {
    return std::vector<std::string>{"--files-from", list.string(), "--shard", std::to_string(index) + "/" + std::to_string(count),
                                    "--skip-existing", "--dir", results.string(), "--output", "html", "--every", "25",
                                    "--quiet", "--report", (reports / report).string()};
  };
  {
    CliProcess first(task(0, 2, "first-0.jsonl"));
    CliProcess second(task(1, 2, "first-1.jsonl"));
    const auto one = first.Wait();
    const auto two = second.Wait();
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(two.status, 0) << two.err;
  }
  std::map<std::string, std::string> folder_of;  // movie bytes -> result folder
  for (const auto& entry : fs::directory_iterator(results)) {
    EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path() << " was left behind";
    EXPECT_LE(entry.path().filename().string().size(), 255u);
    std::ifstream in(entry.path() / "kesta.json");
    const nlohmann::json record = nlohmann::json::parse(in);
    const std::string movie = NameBytes(record["movie"], "path");
    EXPECT_TRUE(folder_of.emplace(movie, entry.path().filename().string()).second) << movie << " has two folders";
    EXPECT_TRUE(fs::exists(entry.path() / NameBytes(record, "poster"))) << entry.path();
  }
  ASSERT_EQ(folder_of.size(), names.size());
  for (const std::string& name : names) EXPECT_TRUE(folder_of.contains((out_ / "movies" / name).string())) << name;
  EXPECT_EQ(folder_of.at((out_ / "movies" / kLatin1).string()), "Index of latin1 caf\xe9");

  // Every report line maps back to its file, the non-UTF-8 name included.
  std::set<std::string> reported;
  for (const char* file : {"first-0.jsonl", "first-1.jsonl"}) {
    for (const nlohmann::json& line : Lines(reports / file)) {
      reported.insert(NameBytes(line, "file"));
      EXPECT_EQ(line["attempt"], 1);
      EXPECT_TRUE(line["time"].get<std::string>().ends_with("Z")) << line["time"];
    }
  }
  EXPECT_EQ(reported.size(), names.size());
  EXPECT_TRUE(reported.contains((out_ / "movies" / kLatin1).string()));

  // Shared three ways now, every movie is found where it is: nothing to do.
  for (int index = 0; index < 3; ++index) {
    const auto again = RunCli(task(index, 3, "again-" + std::to_string(index) + ".jsonl"));
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.err.find("nothing to do"), std::string::npos) << again.err;
    for (const nlohmann::json& line : Lines(reports / ("again-" + std::to_string(index) + ".jsonl"))) {
      EXPECT_EQ(line["skipped"], "up to date") << line["file"];
      EXPECT_EQ(line["attempt"], 2) << line["file"];
    }
  }

  // The merge gives each movie its last attempt.
  const auto merged = RunCli({"--merge-reports", reports.string(), "--files-from", list.string()});
  EXPECT_EQ(merged.status, 0) << merged.err;
  EXPECT_NE(merged.err.find("7 movies: 7 done (0 with a warning), 0 failed, 0 interrupted, 0 never tried"),
            std::string::npos)
      << merged.err;
}

// A movie read only in part is done: it keeps its record with the warning,
// the task succeeds, and the next run skips it.
TEST_F(ArchiveTasksTest, AWarnedMovieIsDoneOnce) {
  const fs::path list = out_ / "list.txt";
  std::ofstream(list) << (folder_ / "cut.mp4").string() << '\n';
  const std::vector<std::string> args = {"--files-from", list.string(), "--skip-existing", "--dir", out_.string(),
                                         "--every", "10", "--quiet"};
  const auto first = RunCli(args);
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_NE(first.err.find("The movie could be read only up to"), std::string::npos) << first.err;
  std::ifstream in(out_ / "Index of cut" / "kesta.json");
  const nlohmann::json record = nlohmann::json::parse(in);
  EXPECT_TRUE(record["warning"].get<std::string>().starts_with("The movie could be read only up to")) << record["warning"];
  const auto again = RunCli(args);
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_NE(again.err.find("nothing to do: every movie is up to date"), std::string::npos) << again.err;
}

// A movie reached through a linked folder is the same movie: its result is found, not made again.
TEST_F(ArchiveTasksTest, AMovieThroughALinkedFolderIsTheSameMovie) {
  MoviesAndList({"clip.avi"});
  fs::create_directory_symlink(out_ / "movies", out_ / "linked");
  const auto run = [&](const fs::path& movie) {
    return RunCli({"--skip-existing", "--dir", (out_ / "results").string(), "--every", "50", movie.string()});
  };
  ASSERT_EQ(run(out_ / "movies" / "clip.avi").status, 0);
  const auto again = run(out_ / "linked" / "clip.avi");
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_NE(again.out.find("(up to date)"), std::string::npos) << again.out;
  EXPECT_NE(again.err.find("nothing to do"), std::string::npos) << again.err;
}

// Stopped by SIGTERM, a run keeps its pages as "(stopped)"; killed, it leaves
// its staging folder. Once a later run has done the movie, both are gone.
TEST_F(ArchiveTasksTest, LeftoversOfStoppedAndKilledRunsGoOnceTheMovieIsDone) {
  const fs::path results = out_ / "results";
  fs::create_directories(results);
  const std::vector<std::string> args = {"--skip-existing", "--dir", results.string(), "--every", "1s", "--quiet",
                                         (folder_ / "long.avi").string()};
  const fs::path staging = results / ".Index of long.partial";
  for (const int signal_number : {SIGTERM, SIGKILL}) {
    SCOPED_TRACE(signal_number);
    CliProcess process(args);
    const auto started = [&] {
      std::error_code error;
      for (const auto& run : fs::directory_iterator(staging, error)) {
        if (FileNamesIn(run.path()).size() >= 2) return true;
      }
      return false;
    };
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!started()) {
      ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "the movie never started";
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(process.Pid(), signal_number);
    EXPECT_EQ(process.Wait().status, 128 + signal_number);
  }
  EXPECT_TRUE(fs::is_directory(results / "Index of long (stopped)"));
  EXPECT_TRUE(fs::is_directory(staging));
  EXPECT_FALSE(fs::exists(results / "Index of long"));

  const auto done = RunCli(args);
  EXPECT_EQ(done.status, 0) << done.err;
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(results)) left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"Index of long"});
}

// A task whose list is not the job's refuses before it indexes anything.
TEST_F(ArchiveTasksTest, ATaskRefusesAListThatChanged) {
  const fs::path list = MoviesAndList({"one.avi", "two.avi"});
  // The digest as b2sum prints it, from outside the program.
  const std::string command = "b2sum -l 256 '" + list.string() + "'";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char digest[65] = {};
  ASSERT_EQ(std::fread(digest, 1, 64, pipe), 64u);
  pclose(pipe);
  const auto run = [&](const std::string& expected) {
    return RunCli({"--files-from", list.string(), "--list-digest", expected, "--shard", "0/2", "--dir", out_.string(),
                   "--every", "50", "--quiet"});
  };
  std::ofstream(list, std::ios::app) << (out_ / "movies" / "one.avi").string() << '\n';  // a movie added meanwhile
  const auto changed = run(digest);
  EXPECT_EQ(changed.status, 3) << changed.err;
  EXPECT_NE(changed.err.find("the list changed since the job began"), std::string::npos) << changed.err;
  EXPECT_FALSE(fs::exists(out_ / "Index of one"));
}

// Lists too long for a name, or no list at all, end at once with an error naming the line.
TEST_F(ArchiveTasksTest, AListThatIsNoListEndsQuicklyWithAnError) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{"--files-from", "/dev/zero"}, "--files-from: line 1 holds a NUL character"},
      {{"--files-from", "/dev/zero", "--null"}, "empty entries in a row up to entry 4096: not a list of names"},
      {{"--files-from", "/dev/urandom"}, "--files-from: line "},
  };
  for (const Case& c : cases) {
    const auto result = RunCli(c.args);
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_NE(result.err.find(c.error), std::string::npos) << result.err;
    EXPECT_LT(result.seconds, 10);
    EXPECT_LT(result.peak_memory_kib, 512 * 1024);
  }
}

}  // namespace
}  // namespace kesta
