// Faults while the output is written: a full disk, an output folder that
// cannot be made or written to, names longer than the file system takes and
// the output folder removed during the run. Whatever fails is named, counted
// in the outcome and fails the movie; every file left under a final name is
// complete, and an earlier result is only ever replaced by a whole new one.
//
// GCC 12 at -O2 reports a false "may be used uninitialized" inside <regex>'s own std::function;
// the standard headers come first through gtest, so this stands before them.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/PercentDecoded.h"
#include "support/SettingsBuilder.h"
#include "HardeningMovies.h"
#include "core/Platform.h"
#include "core/Settings.h"
#include "media/FileSource.h"
#include "render/IndexJob.h"
#include "render/IndexingDriver.h"
#include "render/StagingFolder.h"

namespace kesta::testing {
namespace {
namespace fs = std::filesystem;

using SettingChanges = std::vector<std::pair<std::string, std::string>>;

// What one indexing run reported, read from the job's outcome.
struct RunReport {
  std::string Error;               // the outcome's error; empty when the movie was indexed
  std::int32_t FramesDone = 0;
  std::int32_t FrameTotal = 0;
  std::size_t Failures = 0;        // files that could not be written
  std::size_t Written = 0;         // files written
  bool Stopped = false;
  fs::path OutputFolder;
  fs::path StoppedFolder;
  std::vector<fs::path> FilesWritten;
};

// Indexes Movie into Folder with ten captures at 96x72 and the given changes,
// as both fronts do, through an IndexJob. AfterFrame runs after each frame's
// progress report; the run is stopped before capture StopAt.
RunReport IndexInto(const fs::path& movie, const fs::path& folder, const SettingChanges& changes,
                    const std::function<void(std::int32_t)>& after_frame = {}, std::int32_t stop_at = -1) {
  const DebugTraceSink previous = SetDebugTraceSink([](const std::string&) {});
  SettingChanges all = {{"IndexLocation", "5"}, {"IndexEveryCount", "10"}, {"FrameWidth", "96"},
                        {"FrameHeight", "72"}, {"AvoidIndexingStartEnd", "0"}};
  all.insert(all.end(), changes.begin(), changes.end());
  TFileSource source;
  TKestaFrameRenderer driver;
  IndexJob job(source, driver);
  RunReport report;
  try {
    job.Open(movie, true, {});
    job.SetSettings(SettingsWith(all), {});
    IndexJobSetup setup;
    setup.CustomFolder = folder;
    job.Setup(setup);
    report.FrameTotal = job.Outcome().FrameTotal;
    driver.SetOnProgress([&](TKestaFrameRenderer&, std::int32_t progress, std::int32_t) {
      if (after_frame) after_frame(progress);
    });
    job.SetStopCheck([&driver, stop_at] { return driver.FramesDone() == stop_at; });
    job.Run();
  } catch (const std::exception&) {
    // The outcome holds the error.
  }
  const IndexOutcome& outcome = job.Outcome();
  report.Error = outcome.Error;
  report.FramesDone = outcome.FramesDone;
  report.Failures = outcome.WriteFailures.size();
  report.Written = outcome.FilesWritten.size();
  report.Stopped = outcome.Stopped;
  report.OutputFolder = outcome.OutputFolder;
  report.StoppedFolder = outcome.StoppedFolder;
  report.FilesWritten = outcome.FilesWritten;
  SetDebugTraceSink(previous);
  return report;
}

bool EndsWith(const std::vector<char>& bytes, std::string_view tail) {
  return bytes.size() >= tail.size() && std::equal(tail.begin(), tail.end(), bytes.end() - static_cast<std::ptrdiff_t>(tail.size()));
}

// Whether the file is whole by the ending its format must have.
bool Complete(const fs::path& file) {
  const std::vector<char> bytes = ReadBytes(file);
  const std::string extension = file.extension().string();
  if (extension == ".jpg") return bytes.size() > 4 && bytes[0] == '\xFF' && bytes[1] == '\xD8' && EndsWith(bytes, "\xFF\xD9");
  if (extension == ".png") return EndsWith(bytes, std::string_view("IEND\xAE\x42\x60\x82", 8));
  if (extension == ".gif") return EndsWith(bytes, "\x3B");
  if (extension == ".html") return EndsWith(bytes, "</html>\r\n") || EndsWith(bytes, "</html>\n");
  if (extension == ".xml") return EndsWith(bytes, ">\r\n") && std::string(bytes.begin(), bytes.end()).find("</") != std::string::npos;
  if (extension == ".vtt") return bytes.size() > 6 && std::string(bytes.begin(), bytes.begin() + 6) == "WEBVTT";
  return false;  // a temporary or any other stray file
}

std::map<std::string, std::vector<char>> FilesIn(const fs::path& folder) {
  std::map<std::string, std::vector<char>> files;
  std::error_code error;
  for (const auto& entry : fs::recursive_directory_iterator(folder, error)) {
    // The owner mark says whose folder it is; it is no file of the run.
    if (entry.is_regular_file() && entry.path().filename() != kOwnerMarkName) {
      files[fs::relative(entry.path(), folder).string()] = ReadBytes(entry.path());
    }
  }
  return files;
}

std::string Text(const fs::path& file) {
  const std::vector<char> bytes = ReadBytes(file);
  return std::string(bytes.begin(), bytes.end());
}

// Every file the pages of Folder point to, by the name they use: the links and
// pictures of its HTML pages, the sprites of its thumbnail track and the
// frames and thumbnails its gallery description lists.
std::set<std::string> LinkedFiles(const fs::path& folder) {
  std::set<std::string> linked;
  const auto collect = [&linked](const std::string& text, const std::regex& pattern) {
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) {
      linked.insert(PercentDecoded((*it)[1]));
    }
  };
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const std::string extension = entry.path().extension().string();
    const std::string text = Text(entry.path());
    if (extension == ".html") {
      collect(text, std::regex(R"re((?:href|src)="([^"#:]+)")re"));
      collect(text, std::regex(R"re(url\('([^']+)'\))re"));
    } else if (extension == ".vtt") {
      collect(text, std::regex(R"re(\n([^\n#]+)#xywh=)re"));
    } else if (extension == ".xml") {
      const auto attribute = [&text](const std::string& name) {
        std::smatch match;
        return std::regex_search(text, match, std::regex(name + "=\"([^\"]*)\"")) ? match[1].str() : std::string();
      };
      const int count = std::stoi(attribute("count"));
      for (int k = 0; k < count; ++k) {
        const std::string frame = attribute("file_prefix") + std::to_string(k) + attribute("file_ext");
        linked.insert(frame);
        linked.insert(attribute("tmb_prefix") + frame);
      }
    }
  }
  return linked;
}

// Every file the pages of Folder point to is there.
void ExpectNothingLinkedMissing(const fs::path& folder, const std::string& what) {
  for (const std::string& name : LinkedFiles(folder)) {
    EXPECT_TRUE(fs::is_regular_file(folder / name)) << what << ": " << name << " is linked but missing";
  }
}

// Every file under Folder is complete and no staging folder is left behind;
// every file of Before is still there, unchanged.
void ExpectNothingLost(const fs::path& folder, const std::map<std::string, std::vector<char>>& before,
                       const std::string& what) {
  const auto after = FilesIn(folder);
  for (const auto& [name, bytes] : after) EXPECT_TRUE(Complete(folder / name)) << what << ": " << name << " is not whole";
  for (const auto& [name, bytes] : before) {
    const auto kept = after.find(name);
    EXPECT_TRUE(kept != after.end() && kept->second == bytes) << what << ": " << name << " was lost or changed";
  }
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename() == kOwnerMarkName) continue;
    EXPECT_NE(entry.path().filename().string().front(), '.') << what << ": " << entry.path() << " was left behind";
  }
}

fs::path FreshFolder(const std::string& name) {
  const fs::path folder = HardeningFolder() / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

struct OutputCase {
  const char* Name;
  SettingChanges Changes;
  bool EndsOnAThumbnail;  // a thumbnail that cannot be written ends the run
};

const OutputCase kOutputs[] = {
    {"html index page", {{"Renderer", "1"}}, true},
    {"gallery", {{"Renderer", "2"}}, true},
    {"frame files", {{"Renderer", "0"}}, false},
    {"png collage", {{"Renderer", "0"}, {"Collage", "1"}, {"FileType", "1"}, {"RowsPerPage", "2"}}, false},
    {"gif frames", {{"Renderer", "0"}, {"FileType", "2"}}, false},
    {"web thumbnails", {{"Renderer", "7"}, {"RowsPerPage", "2"}}, false},
};

const fs::path kResultName = "Index of small-avi-mpeg4";

// A file may grow to at most this many bytes in the child; SIGXFSZ is
// ignored, so a longer write fails with EFBIG as on a full disk.
void LimitFileSize(rlim_t limit) {
  ::signal(SIGXFSZ, SIG_IGN);
  rlimit original{};
  ::getrlimit(RLIMIT_FSIZE, &original);
  const rlimit limited{limit, original.rlim_max};
  ::setrlimit(RLIMIT_FSIZE, &limited);
}

// IndexInto in a child whose files may grow to at most Limit bytes. The limit
// is lifted again before the child reports.
RunReport IndexWithFileSizeLimit(const fs::path& movie, const fs::path& folder, const SettingChanges& changes,
                                 rlim_t limit) {
  const fs::path report_file = HardeningFolder() / "child-report";
  fs::remove(report_file);
  const ChildOutcome outcome = RunInChild(
      [&] {
        rlimit original{};
        ::getrlimit(RLIMIT_FSIZE, &original);
        LimitFileSize(limit);
        const RunReport report = IndexInto(movie, folder, changes);
        ::setrlimit(RLIMIT_FSIZE, &original);
        std::ofstream out(report_file);
        out << report.FramesDone << ' ' << report.FrameTotal << ' ' << report.Failures << ' ' << report.Written << '\n'
            << report.OutputFolder.string() << '\n' << report.StoppedFolder.string() << '\n' << report.Error << '\n';
      },
      std::chrono::seconds(60), 512);
  EXPECT_TRUE(outcome.Clean()) << outcome.Describe();
  RunReport report;
  std::ifstream in(report_file);
  std::string line;
  in >> report.FramesDone >> report.FrameTotal >> report.Failures >> report.Written;
  std::getline(in, line);
  std::getline(in, line);
  report.OutputFolder = line;
  std::getline(in, line);
  report.StoppedFolder = line;
  std::getline(in, report.Error);
  return report;
}

// A run with files that could not be written fails, names the first one and
// counts them, and keeps what it wrote beside the result as "(failed)".
void ExpectFailureNamed(const RunReport& run, const OutputCase& output, const std::string& reason,
                        const std::string& what) {
  if (run.Failures == 0) {
    EXPECT_EQ(run.Error, "") << what;
    return;
  }
  EXPECT_NE(run.Error.find("Cannot write"), std::string::npos) << what << ": " << run.Error;
  EXPECT_NE(run.Error.find(reason), std::string::npos) << what << ": " << run.Error;
  if (!run.OutputFolder.empty()) {
    EXPECT_EQ(run.OutputFolder, run.StoppedFolder) << what;
    EXPECT_EQ(run.StoppedFolder.filename().string(), kResultName.string() + " (failed)") << what;
  }
  if (!output.EndsOnAThumbnail) {
    EXPECT_EQ(run.FramesDone, run.FrameTotal) << what << ": the run did not go on";
  }
}

TEST(WriteFaultTest, AFullDiskIsNamedAndLeavesTheEarlierResultWhole) {
  const fs::path movie = SmallMovie("avi-mpeg4");
  int runs = 0;
  for (const OutputCase& output : kOutputs) {
    const fs::path folder = FreshFolder("full-disk");
    // An earlier complete run whose files must survive every later failure.
    const RunReport first = IndexInto(movie, folder, output.Changes);
    ASSERT_EQ(first.Error, "") << output.Name;
    ASSERT_EQ(first.FramesDone, first.FrameTotal) << output.Name;
    ASSERT_GE(first.FrameTotal, 10) << output.Name;
    const auto before = FilesIn(folder);
    ASSERT_GE(before.size(), 2u) << output.Name;

    for (const rlim_t limit : {rlim_t{0}, rlim_t{600}, rlim_t{3000}}) {
      const std::string what = std::string(output.Name) + " with files limited to " + std::to_string(limit) + " bytes";
      const RunReport run = IndexWithFileSizeLimit(movie, folder, output.Changes, limit);
      ++runs;
      if (limit == 0) {
        EXPECT_GT(run.Failures, 0u) << what;
        EXPECT_EQ(run.Written, 0u) << what;
      }
      ExpectFailureNamed(run, output, "File too large", what);
      ExpectNothingLost(folder, before, what);
      if (!run.StoppedFolder.empty()) ExpectNothingLinkedMissing(run.StoppedFolder, what);
    }
  }
  std::printf("%d runs on a full disk, every earlier result whole\n", runs);
}

TEST(WriteFaultTest, AnOutputFolderThatCannotBeMadeIsNamed) {
  const fs::path movie = SmallMovie("avi-mpeg4");
  const fs::path base = FreshFolder("uncreatable");
  std::ofstream(base / "a file") << "in the way";
  // The chosen folder is made with its parents first: the error names it when that fails.
  const struct {
    const char* Name;
    fs::path Folder;
    const char* Reason;
  } cases[] = {
      {"parent is a regular file", base / "a file", "Not a directory"},
      {"folder name longer than the file system takes", base / std::string(300, 'n'), "File name too long"},
  };
  for (const auto& each : cases) {
    const RunReport run = IndexInto(movie, each.Folder, {{"Renderer", "1"}});
    EXPECT_EQ(run.Error, "Cannot create: " + each.Folder.string() + ": " + each.Reason) << each.Name;
    EXPECT_EQ(run.FramesDone, 0) << each.Name;
  }
  EXPECT_EQ(FilesIn(base).size(), 1u);

  // A missing parent is made, as the desktop and documents folders are.
  const RunReport made = IndexInto(movie, base / "missing" / "deeper", {{"Renderer", "1"}});
  EXPECT_EQ(made.Error, "");
  EXPECT_TRUE(fs::exists(base / "missing" / "deeper" / "Index of small-avi-mpeg4" / "index.html"));
}

TEST(WriteFaultTest, AMovieNameAtTheFileSystemsLimitGivesShortenedWholeOutputNames) {
  const fs::path folder = FreshFolder("long-name");
  const fs::path movie = folder / (std::string(251, 'm') + ".avi");
  fs::copy_file(SmallMovie("avi-mpeg4"), movie);
  for (const OutputCase& output : kOutputs) {
    const RunReport run = IndexInto(movie, folder, output.Changes);
    EXPECT_EQ(run.Error, "") << output.Name;
    EXPECT_EQ(run.Failures, 0u) << output.Name;
    EXPECT_EQ(run.FramesDone, run.FrameTotal) << output.Name;
    ExpectNothingLost(run.OutputFolder, {}, output.Name);
    EXPECT_GE(FilesIn(run.OutputFolder).size(), 2u) << output.Name;
  }
}

TEST(WriteFaultTest, TheStagingFolderRemovedDuringTheRun) {
  const fs::path movie = SmallMovie("avi-mpeg4");
  for (const OutputCase& output : kOutputs) {
    const fs::path folder = FreshFolder("removed");
    const fs::path staging = StagingParentFor(folder / kResultName);
    const RunReport run = IndexInto(movie, folder, output.Changes, [&](std::int32_t progress) {
      if (progress == 2) fs::remove_all(staging);
    });
    EXPECT_GT(run.Failures, 0u) << output.Name;
    EXPECT_NE(run.Error.find("No such file or directory"), std::string::npos) << output.Name << ": " << run.Error;
    if (output.EndsOnAThumbnail) {
      EXPECT_LT(run.FramesDone, run.FrameTotal) << output.Name << ": the run went on without thumbnails";
    }
    EXPECT_TRUE(FilesIn(folder).empty()) << output.Name << ": the removed folder came back";
  }
}

// A run replaces an earlier result only when it finishes: a run stopped after
// one frame leaves the earlier result byte for byte and keeps its own pages
// as "(stopped)"; a finished run leaves exactly its own files and removes the
// stopped folder. The folders are moved whole, so the pages' links still lead
// to their files.
TEST(WriteFaultTest, ARerunReplacesTheResultOnlyWhenItFinishes) {
  const fs::path movie = SmallMovie("avi-mpeg4");
  for (const OutputCase& output : kOutputs) {
    const fs::path folder = FreshFolder("rerun");
    const fs::path result = folder / kResultName;
    const RunReport first = IndexInto(movie, folder, output.Changes);
    ASSERT_EQ(first.Error, "") << output.Name;
    ExpectNothingLinkedMissing(result, output.Name);
    std::ofstream(result / "from an older run.jpg") << "stray";
    const auto earlier = FilesIn(result);

    const RunReport stopped = IndexInto(movie, folder, output.Changes, {}, 1);
    EXPECT_TRUE(stopped.Stopped) << output.Name;
    EXPECT_EQ(stopped.Error, "") << output.Name;
    EXPECT_EQ(stopped.FramesDone, 1) << output.Name;
    EXPECT_TRUE(FilesIn(result) == earlier) << output.Name << ": the earlier result changed";
    const fs::path aside = folder / (kResultName.string() + " (stopped)");
    EXPECT_EQ(stopped.StoppedFolder, aside) << output.Name;
    EXPECT_EQ(stopped.OutputFolder, aside) << output.Name;
    const auto kept = FilesIn(aside);
    EXPECT_FALSE(kept.empty()) << output.Name;
    ExpectNothingLinkedMissing(aside, output.Name);

    const RunReport finished = IndexInto(movie, folder, output.Changes);
    EXPECT_EQ(finished.Error, "") << output.Name;
    EXPECT_TRUE(finished.StoppedFolder.empty()) << output.Name;
    std::set<std::string> written;
    for (const fs::path& file : finished.FilesWritten) written.insert(fs::relative(file, result).string());
    std::set<std::string> present;
    for (const auto& [name, bytes] : FilesIn(result)) present.insert(name);
    EXPECT_EQ(present, written) << output.Name;
    ExpectNothingLinkedMissing(result, output.Name);
    // The movie is complete now: the stopped run's pages have served their turn.
    EXPECT_FALSE(fs::exists(aside)) << output.Name;
  }
}

// What kesta-cli printed and how it ended.
struct CliResult {
  int Status = -1;
  std::string Out;
  std::string Err;
};

std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  return text;
}

// Runs kesta-cli with Args; with Limit, its files may grow to at most that
// many bytes. Its output goes through pipes, which the limit does not touch.
CliResult RunCli(const std::vector<std::string>& args, std::optional<rlim_t> limit) {
  const char* build = std::getenv("KESTA_BUILD_DIR");
  const std::string program = (fs::path(build != nullptr ? build : "build") / "cli" / "kesta-cli").string();
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  int out[2];
  int err[2];
  if (::pipe(out) != 0 || ::pipe(err) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    if (limit) LimitFileSize(*limit);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    ::close(out[0]);
    ::close(err[0]);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  CliResult result;
  result.Out = ReadAll(out[0]);  // the report is written at the end; what goes to stderr meanwhile fits a pipe
  result.Err = ReadAll(err[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

// kesta-cli on a folder it cannot write to, or a disk that takes no picture,
// for every image type: it exits 1, its report's error names the first file
// and how many failed, and its output links nothing that is missing.
TEST(WriteFaultTest, KestaCliFailsAMovieWhosePicturesCannotBeWritten) {
  const fs::path movie = SmallMovie("avi-mpeg4");
  struct Fault {
    const char* Name;
    std::optional<rlim_t> Limit;
    bool ReadOnly;
  };
  std::vector<Fault> faults = {{"full disk", rlim_t{0}, false}};
  if (::geteuid() != 0) faults.push_back({"read-only folder", std::nullopt, true});  // root writes anyway
  for (const char* type : {"jpg", "png", "gif"}) {
    for (const char* form : {"files", "html"}) {
      for (const Fault& fault : faults) {
        const std::string what = std::string(type) + " " + form + ", " + fault.Name;
        const fs::path folder = FreshFolder("cli-fault");
        if (fault.ReadOnly) fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        const CliResult run = RunCli({"--json", "--quiet", "--type", type, "--output", form, "--every", "25",
                                      "--size", "96x72", "--dir", folder.string(), movie.string()},
                                     fault.Limit);
        fs::permissions(folder, fs::perms::owner_all);
        EXPECT_EQ(run.Status, 1) << what << "\n" << run.Err;
        const auto report = nlohmann::json::parse(run.Out, nullptr, false);
        ASSERT_FALSE(report.is_discarded()) << what << "\n" << run.Out;
        const auto& file = report["files"][0];
        ASSERT_TRUE(file["error"].is_string()) << what;
        const std::string error = file["error"];
        EXPECT_NE(run.Err.find(movie.string() + ": " + error), std::string::npos) << what << "\n" << run.Err;
        if (fault.ReadOnly) {
          EXPECT_NE(error.find("Permission denied"), std::string::npos) << what << ": " << error;
        } else {
          // Every picture failed; the first is named with the reason. The
          // page's first thumbnail ends the run: the count says so, not to
          // be read as the movie's.
          const std::string ended = std::string(form) == "html" ? " \\(the run ended after 0 of 4 frames\\)" : "";
          EXPECT_TRUE(std::regex_search(error, std::regex("^([0-9]+) of \\1 pictures could not be written" + ended +
                                                          ": Cannot write \".*" + std::string(type) + "\": .*File too large$")))
              << what << ": " << error;
        }
        if (!file["output"].is_null()) ExpectNothingLinkedMissing(file["output"]["folder"].get<std::string>(), what);
        ExpectNothingLost(folder, {}, what);
      }
    }
  }
}

}  // namespace
}  // namespace kesta::testing
