// Faults while the output is written: a full disk, an output folder that
// cannot be made, names longer than the file system takes and the output
// folder removed during the run. Whatever fails is named, and every file left
// under a final name is complete: an earlier run's files are only ever
// replaced by whole new ones.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/SettingsBuilder.h"
#include "HardeningMovies.h"
#include "core/Error.h"
#include "core/Platform.h"
#include "core/SettingKeys.h"
#include "core/Settings.h"
#include "media/FileSource.h"
#include "render/RendererBase.h"
#include "render/IndexingDriver.h"

namespace kesta::testing {
namespace {
namespace fs = std::filesystem;

using SettingChanges = std::vector<std::pair<std::string, std::string>>;

// What one indexing run reported.
struct RunReport {
  std::string Error;                 // the message that ended the run; empty when it finished
  std::vector<std::string> Traces;   // what was traced and the run went on after
  std::int32_t FramesDone = 0;      // as the last progress report gave it
  std::int32_t FrameTotal = 0;
  fs::path OutputFolder;

  bool Traced(const std::string& part) const {
    return std::any_of(Traces.begin(), Traces.end(), [&](const std::string& t) { return t.find(part) != std::string::npos; });
  }
};


// Indexes Movie into Folder with ten captures at 96x72 and the given changes;
// AfterFrame runs after each frame's progress report.
RunReport IndexInto(const fs::path& movie, const fs::path& folder, const SettingChanges& changes,
                    const std::function<void(std::int32_t)>& after_frame = {}) {
  RunReport report;
  const DebugTraceSink previous = SetDebugTraceSink([&](const std::string& text) { report.Traces.push_back(text); });
  const DocumentOpener previous_opener = SetDocumentOpener([](const fs::path&) {});
  SettingChanges all = {{"IndexLocation", "5"}, {"IndexEveryCount", "10"}, {"FrameWidth", "96"},
                        {"FrameHeight", "72"}, {"AvoidIndexingStartEnd", "0"}};
  all.insert(all.end(), changes.begin(), changes.end());
  const TSettings settings = SettingsWith(all);
  TFileSource source;
  TKestaFrameRenderer driver;
  try {
    source.SetFileName(movie);
    driver.SetSource(&source);
    driver.Setup(settings, nullptr, folder);
    driver.SetOnProgress([&](TKestaFrameRenderer&, std::int32_t progress, std::int32_t) {
      // After each frame the index of the frame just done; at the end the number of frames done.
      report.FramesDone = progress;
      if (after_frame) after_frame(progress);
    });
    report.FrameTotal = driver.FrameTotal();
    driver.Execute();
  } catch (const std::exception& error) {
    report.Error = error.what();
  }
  report.OutputFolder = driver.OutputFolder();
  SetDebugTraceSink(previous);
  SetDocumentOpener(previous_opener);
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
  if (extension == ".html") return EndsWith(bytes, "</html>\r\n");
  if (extension == ".xml") return EndsWith(bytes, ">\r\n") && std::string(bytes.begin(), bytes.end()).find("</") != std::string::npos;
  return false;  // a temporary or any other stray file
}

std::map<std::string, std::vector<char>> FilesIn(const fs::path& folder) {
  std::map<std::string, std::vector<char>> files;
  std::error_code error;
  for (const auto& entry : fs::recursive_directory_iterator(folder, error)) {
    if (entry.is_regular_file()) files[fs::relative(entry.path(), folder).string()] = ReadBytes(entry.path());
  }
  return files;
}

// Every file in Folder is complete; every file of Before is still there,
// either unchanged or replaced by a complete one.
void ExpectNothingLost(const fs::path& folder, const std::map<std::string, std::vector<char>>& before,
                       const std::string& what) {
  const auto after = FilesIn(folder);
  for (const auto& [name, bytes] : after) EXPECT_TRUE(Complete(folder / name)) << what << ": " << name << " is not whole";
  for (const auto& [name, bytes] : before) EXPECT_EQ(after.count(name), 1u) << what << ": " << name << " was lost";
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
  const char* Result;  // the file that ends the run; empty for a file sequence
};

const OutputCase kOutputs[] = {
    {"html index page", {{"Renderer", "1"}}, "index.html"},
    {"gallery", {{"Renderer", "2"}}, "gallery.xml"},
    {"frame files", {{"Renderer", "0"}}, ""},
    {"png collage", {{"Renderer", "0"}, {"Collage", "1"}, {"FileType", "1"}, {"RowsPerPage", "2"}}, ""},
    {"gif frames", {{"Renderer", "0"}, {"FileType", "2"}}, ""},
};

// With Everything failing, frame files are traced with their path and the run
// goes on; a thumbnail, page or description that cannot be written ends the
// run. Either way the message names the file and why it failed.
// Reason is the system's text for the failure.
void ExpectFailuresNamed(const RunReport& run, const OutputCase& output, bool everything_fails,
                         const std::string& reason, const std::string& what) {
  const std::string folder = run.OutputFolder.string();
  if (!run.Error.empty()) {
    EXPECT_NE(run.Error.find(folder), std::string::npos) << what << ": " << run.Error;
    EXPECT_NE(run.Error.find(reason), std::string::npos) << what << ": " << run.Error;
  }
  if (!everything_fails) return;
  if (std::string(output.Result).empty()) {
    EXPECT_TRUE(run.Traced("Cannot write") && run.Traced(folder) && run.Traced(reason)) << what;
    EXPECT_EQ(run.FramesDone, run.FrameTotal) << what << ": the run did not go on";
  } else {
    EXPECT_NE(run.Error.find("Cannot write"), std::string::npos) << what << ": " << run.Error;
  }
}

// A file may grow to at most this many bytes in the child; SIGXFSZ is
// ignored, so a longer write fails with EFBIG as on a full disk. The limit
// is lifted again before the child reports.
RunReport IndexWithFileSizeLimit(const fs::path& movie, const fs::path& folder, const SettingChanges& changes,
                                 rlim_t limit) {
  const fs::path report_file = HardeningFolder() / "child-report";
  fs::remove(report_file);
  const ChildOutcome outcome = RunInChild(
      [&] {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit original{};
        ::getrlimit(RLIMIT_FSIZE, &original);
        const rlimit limited{limit, original.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limited);
        const RunReport report = IndexInto(movie, folder, changes);
        ::setrlimit(RLIMIT_FSIZE, &original);
        std::ofstream out(report_file);
        out << report.FramesDone << ' ' << report.FrameTotal << '\n' << report.OutputFolder.string() << '\n' << report.Error << '\n';
        for (const std::string& trace : report.Traces) out << trace << '\n';
      },
      std::chrono::seconds(60), 512);
  EXPECT_TRUE(outcome.Clean()) << outcome.Describe();
  RunReport report;
  std::ifstream in(report_file);
  std::string line;
  in >> report.FramesDone >> report.FrameTotal;
  std::getline(in, line);
  std::getline(in, line);
  report.OutputFolder = line;
  std::getline(in, report.Error);
  while (std::getline(in, line)) report.Traces.push_back(line);
  return report;
}

TEST(WriteFaultTest, AFullDiskIsNamedAndLeavesOnlyWholeFiles) {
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
    for (const auto& [name, bytes] : before) ASSERT_TRUE(Complete(folder / name)) << output.Name << ": " << name;

    for (const rlim_t limit : {rlim_t{0}, rlim_t{600}, rlim_t{3000}}) {
      const std::string what = std::string(output.Name) + " with files limited to " + std::to_string(limit) + " bytes";
      const RunReport run = IndexWithFileSizeLimit(movie, folder, output.Changes, limit);
      ++runs;
      const std::string output_folder = run.OutputFolder.string();
      ASSERT_FALSE(output_folder.empty()) << what;
      ExpectFailuresNamed(run, output, limit == 0, "File too large", what);
      ExpectNothingLost(folder, before, what);
    }
  }
  std::printf("%d runs on a full disk, every file whole\n", runs);
}

TEST(WriteFaultTest, AnOutputFolderThatCannotBeMadeIsNamed) {
  const fs::path movie = SmallMovie("avi-mpeg4");
  const fs::path base = FreshFolder("uncreatable");
  std::ofstream(base / "a file") << "in the way";
  const struct {
    const char* Name;
    fs::path Folder;
    const char* Reason;
  } cases[] = {
      {"parent is a regular file", base / "a file", "Not a directory"},
      {"folder name longer than the file system takes", base / std::string(300, 'n'), "File name too long"},
      {"parent missing", base / "missing" / "deeper", "No such file or directory"},
  };
  for (const auto& each : cases) {
    const RunReport run = IndexInto(movie, each.Folder, {{"Renderer", "1"}});
    const fs::path expected = each.Folder / "Index of small-avi-mpeg4/";
    EXPECT_EQ(run.Error, "Cannot create: " + expected.string() + ": " + each.Reason) << each.Name;
    EXPECT_EQ(run.FramesDone, 0) << each.Name;
  }
  EXPECT_EQ(FilesIn(base).size(), 1u);
}

TEST(WriteFaultTest, AMovieNameAtTheFileSystemsLimitGivesShortenedWholeOutputNames) {
  const fs::path folder = FreshFolder("long-name");
  const fs::path movie = folder / (std::string(251, 'm') + ".avi");
  fs::copy_file(SmallMovie("avi-mpeg4"), movie);
  for (const OutputCase& output : kOutputs) {
    const RunReport run = IndexInto(movie, folder, output.Changes);
    EXPECT_EQ(run.Error, "") << output.Name;
    EXPECT_FALSE(run.Traced("Cannot write")) << output.Name;
    EXPECT_EQ(run.FramesDone, run.FrameTotal) << output.Name;
    ExpectNothingLost(run.OutputFolder, {}, output.Name);
    EXPECT_GE(FilesIn(run.OutputFolder).size(), 2u) << output.Name;
  }
}

TEST(WriteFaultTest, TheOutputFolderRemovedDuringTheRun) {
  const fs::path movie = SmallMovie("avi-mpeg4");
  for (const OutputCase& output : kOutputs) {
    const fs::path folder = FreshFolder("removed");
    fs::path output_folder;
    const RunReport run = IndexInto(movie, folder, output.Changes, [&](std::int32_t progress) {
      if (progress == 2 && output_folder.empty()) {
        output_folder = folder / "Index of small-avi-mpeg4";
        fs::remove_all(output_folder);
      }
    });
    ExpectFailuresNamed(run, output, true, "No such file or directory", output.Name);
    if (!std::string(output.Result).empty()) {
      EXPECT_LT(run.FramesDone, run.FrameTotal) << output.Name << ": the run went on without thumbnails";
    }
    EXPECT_FALSE(fs::exists(output_folder)) << output.Name << ": the removed folder came back";
  }
}

}  // namespace
}  // namespace kesta::testing
