#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>

#include "Subprocess.h"
#include "SuiteFolderTest.h"
#include "support/ScratchFolder.h"
#include "tools/TestMovie.h"

namespace kesta {
namespace {
namespace fs = std::filesystem;
using testing::CliProcess;
using testing::RunCli;

// Names that break careless quoting, URLs and option parsing.
const std::vector<std::string> kOddNames = {"blank name.avi", "#1 hash.avi", "50% off.avi", "it's \"q\".avi",
                                            "été.avi", "-dash.avi", "a&b<c>.avi"};

// Short movies under odd names, and one long enough to be killed while it is indexed.
class ArchiveRunTest : public testing::SuiteFolderTest<ArchiveRunTest> {
protected:
  static void SetUpTestSuite() {
    MakeSuiteFolder("kesta-archive-test");
    TestMovieOptions movie = TestMoviePreset("avi-mpeg4");
    movie.frame_count = 30;
    movie.width = 64;
    movie.height = 48;
    movie.audio_codec.clear();
    MakeTestMovie(folder_ / kOddNames[0], movie);
    // The copies hold the same bytes, so a movie that fails alone can only fail because of its
    // name. Copying also saves encoding the movie seven times.
    for (std::size_t i = 1; i < kOddNames.size(); ++i) fs::copy_file(folder_ / kOddNames[0], folder_ / kOddNames[i]);
    movie.frame_count = 900;
    movie.width = 320;
    movie.height = 240;
    MakeTestMovie(folder_ / "long.avi", movie);
  }

  // A list of Names (in the suite's folder), NUL-separated or one a line.
  fs::path WriteList(const std::vector<std::string>& names, bool null_separated) const {
    // The two forms have different file names, so a list of one form does not overwrite the other.
    const fs::path list = out_ / (null_separated ? "list0" : "list.txt");
    std::ofstream out(list, std::ios::binary);
    // The separator follows the last name too, so both forms end with a terminator and not with a
    // bare name.
    for (const std::string& name : names) out << (folder_ / name).string() << (null_separated ? '\0' : '\n');
    return list;
  }

  // The report lines of File, by the movie's file name.
  static std::map<std::string, nlohmann::json> Reports(const fs::path& file) {
    std::map<std::string, nlohmann::json> reports;
    std::ifstream in(file);
    // The report holds one JSON object a line, so each line is parsed alone. A line cut short
    // makes parse throw, which fails the test.
    for (std::string line; std::getline(in, line);) {
      const nlohmann::json report = nlohmann::json::parse(line);
      const std::string name = fs::path(report["file"].get<std::string>()).filename().string();
      // An EXPECT, as an ASSERT can only be used in a function that returns void. After a
      // duplicate the later line replaces the earlier one in the map.
      EXPECT_FALSE(reports.contains(name)) << name << " reported twice";
      reports[name] = report;
    }
    return reports;
  }

  // Names of the movies File reports as skipped.
  static std::set<std::string> Skipped(const fs::path& file) {
    std::set<std::string> skipped;
    for (const auto& [name, report] : Reports(file)) {
      // The report is const here, and operator[] on a const json object cannot add a missing key,
      // so each line must carry both "error" and "skipped", if only as null.
      EXPECT_TRUE(report["error"].is_null()) << name << ": " << report["error"];
      // A movie that was indexed has another value here, such as null, which compares unequal to
      // the text and keeps the name out of the set.
      if (report["skipped"] == "up to date") skipped.insert(name);
    }
    return skipped;
  }
};

// Every file below Folder with its size and modification time.
std::map<fs::path, std::pair<std::uintmax_t, fs::file_time_type>> Stamps(const fs::path& folder) {
  std::map<fs::path, std::pair<std::uintmax_t, fs::file_time_type>> stamps;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    // Folders are left out: their own times change when an entry is added or removed beside the
    // files being compared. A file rewritten with the same bytes still differs by its time.
    if (entry.is_regular_file()) stamps[entry.path()] = {entry.file_size(), entry.last_write_time()};
  }
  return stamps;
}

// The first file a result folder's record lists.
std::string FirstListedFile(const fs::path& folder) {
  // Works only on a finished result: parse throws on a damaged record, and at(0) throws when the
  // record lists no files.
  std::ifstream in(folder / "kesta.json");
  return nlohmann::json::parse(in)["files"].at(0)["name"];
}

// Seven names are split into 3 and then 5 shares, neither of which divides them evenly, so the
// shares have unequal lengths. Each share is a run of its own, and all of them write into the same
// results folder.
TEST_F(ArchiveRunTest, SharesOfAListIndexEveryMovieOnce) {
  const fs::path list = WriteList(kOddNames, true);
  for (const std::size_t shares : {3u, 5u}) {
    const fs::path results = out_ / ("results of " + std::to_string(shares));
    fs::create_directories(results);
    std::map<std::string, int> indexed;
    for (std::size_t share = 0; share < shares; ++share) {
      // The report stands beside the results folder and not in it, as the entries of that folder
      // are counted at the end.
      const fs::path report = results.string() + "-" + std::to_string(share) + ".jsonl";
      // The first task reads the list from standard input.
      const std::string from = share == 0 ? "-" : list.string();
      // A share other than the first gets /dev/null as its input, so it has to take the names from
      // the list file.
      const auto result = RunCli({"--files-from", from, "--null", "--shard",
                                  std::to_string(share) + "/" + std::to_string(shares), "--dir", results.string(),
                                  "--output", "files", "--every", "50", "--quiet", "--report", report.string()},
                                 share == 0 ? list : fs::path("/dev/null"));
      ASSERT_EQ(result.status, 0) << result.err;
      // The size expected below is the number of positions p with p % shares equal to share. Seven
      // names in 3 shares give (7+3-1-0)/3 = 3 for share 0, then 8/3 = 2 and 7/3 = 2.
      const auto reports = Reports(report);
      // Position p of the list goes to share p % shares.
      EXPECT_EQ(reports.size(), (kOddNames.size() + shares - 1 - share) / shares);
      for (const auto& [name, line] : reports) {
        ++indexed[name];
        // The folder is taken from the report and then its record is read, so report, folder and
        // record must agree on which movie they belong to, even for names with quotes or accents.
        const fs::path folder = line["output"]["folder"].get<std::string>();
        std::ifstream record_file(folder / "kesta.json");
        const nlohmann::json record = nlohmann::json::parse(record_file);
        EXPECT_EQ(record["movie"]["path"], (folder_ / name).string());
        EXPECT_EQ(record["movie"]["size"], fs::file_size(folder_ / name));
      }
    }
    // Looking up a name that was never reported adds it with 0, so a movie left out fails here
    // just as one indexed twice does.
    for (const std::string& name : kOddNames) EXPECT_EQ(indexed[name], 1) << name << " in " << shares << " shares";
    // One entry for each movie shows that no two names ended up in the same folder and that no
    // working folder was left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(results), fs::directory_iterator()),
              static_cast<std::ptrdiff_t>(kOddNames.size()));
  }
}

TEST_F(ArchiveRunTest, SkipExistingRedoesWhatChangedAndNothingElse) {
  const std::vector<std::string> names = {kOddNames[1], kOddNames[3]};
  fs::copy_file(folder_ / names[0], out_ / names[0]);  // a copy this test may touch
  const fs::path list = out_ / "list.txt";
  // A relative name from the list's folder; one starting with '#' is written ./#..., as such a line is a comment.
  std::ofstream(list) << "./" << names[0] << "\n" << (folder_ / names[1]).string() << "\n";
  const fs::path results = out_ / "results";
  fs::create_directories(results);
  int run = 0;
  const auto index = [&](const std::vector<std::string>& extra) {
    const fs::path report = out_ / ("run-" + std::to_string(++run) + ".jsonl");
    std::vector<std::string> args = {"--files-from", list.string(), "--skip-existing", "--dir", results.string(),
                                     "--output", "html", "--quiet", "--report", report.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    if (std::find(args.begin(), args.end(), "--every") == args.end()) args.insert(args.end(), {"--every", "25"});
    const auto result = RunCli(args);
    EXPECT_EQ(result.status, 0) << result.err;
    return Skipped(report);
  };
  const fs::path first = results / "Index of #1 hash";
  const fs::path second = results / "Index of it's \"q\"";
  EXPECT_EQ(index({}), std::set<std::string>{});
  const auto stamps = Stamps(results);

  // Another movie of the same size and time: a byte of its muxer's name changed, the time put back.
  const auto other_bytes = [&] {
    const fs::path movie = out_ / names[0];
    const auto time = fs::last_write_time(movie);
    std::string bytes = FileBytes(movie);
    const std::size_t at = bytes.find("Lav");
    ASSERT_NE(at, std::string::npos);
    bytes[at + 3] = bytes[at + 3] == 'f' ? 'g' : 'f';
    std::ofstream(movie, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    fs::last_write_time(movie, time);
  };
  // Each change, then what the next run must leave alone.
  struct Case {
    std::string change;
    std::function<void()> make;
    std::vector<std::string> extra;
    std::set<std::string> skipped;
  };
  const std::vector<Case> cases = {
      {"nothing", [] {}, {}, {names[0], names[1]}},
      {"the movie's time", [&] { fs::last_write_time(out_ / names[0], fs::file_time_type::clock::now()); }, {},
       {names[1]}},
      {"a file of the result removed", [&] { fs::remove(second / FirstListedFile(second)); }, {}, {names[0]}},
      {"a record cut short", [&] { fs::resize_file(first / "kesta.json", 40); }, {}, {names[1]}},
      {"the record's settings changed", [] {}, {"--every", "20"}, {}},
      {"a caption font setting", [] {}, {"--every", "20", "--no-bold"}, {}},
      // The index page draws no collage: its output is the same.
      {"a collage the page does not draw", [] {}, {"--every", "20", "--no-bold", "--collage", "3x3"}, {names[0], names[1]}},
      // Size and time tell only so much: other bytes behind them need --checksum.
      {"other bytes, same size and time", other_bytes, {"--every", "20", "--no-bold"}, {names[0], names[1]}},
      {"--checksum, which the records lack", [] {}, {"--every", "20", "--no-bold", "--checksum"}, {}},
      {"other bytes again, with --checksum", other_bytes, {"--every", "20", "--no-bold", "--checksum"}, {names[1]}},
  };
  for (const Case& c : cases) {
    c.make();
    EXPECT_EQ(index(c.extra), c.skipped) << c.change;
    if (c.change == "nothing") {
      EXPECT_EQ(Stamps(results), stamps) << "a skipped result was written again";
    }
  }
}


TEST_F(ArchiveRunTest, AKilledRunResumesWhereItStopped) {
  const fs::path list = WriteList({kOddNames[2], "long.avi"}, false);
  const fs::path results = out_ / "results";
  fs::create_directories(results);
  std::vector<std::string> args = {"--files-from", list.string(), "--skip-existing", "--dir", results.string(),
                                   "--every", "1s", "--quiet", "--report", (out_ / "killed.jsonl").string()};
  const fs::path finished = results / "Index of 50% off";
  const fs::path killed = results / "Index of long";
  {
    CliProcess process(args);
    // Killed once the short movie is done and the long one has written a capture into its staging folder.
    const auto staging_started = [&] {
      std::error_code error;
      for (const auto& entry : fs::directory_iterator(results / ".Index of long.partial", error)) {
        for (const auto& file : fs::directory_iterator(entry.path(), error)) {
          if (file.path().filename() != ".kesta-movie") return true;
        }
      }
      return false;
    };
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!(fs::exists(finished / "kesta.json") && staging_started())) {
      ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "the long movie never started";
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(process.Pid(), SIGKILL);
    EXPECT_EQ(process.Wait().status, 128 + SIGKILL);
  }
  // Nothing half-written stands in the result's place.
  EXPECT_FALSE(fs::exists(killed));
  const auto stamps = Stamps(finished);

  args.back() = (out_ / "again.jsonl").string();
  const auto result = RunCli(args);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(Stamps(finished), stamps);
  const auto reports = Reports(out_ / "again.jsonl");
  EXPECT_EQ(reports.at(kOddNames[2])["skipped"], "up to date");
  const nlohmann::json& redone = reports.at("long.avi");
  EXPECT_TRUE(redone["skipped"].is_null());
  // 30 seconds less 3 percent at each end, a capture a second: every one written, with its thumbnail.
  const std::size_t captures = redone["schedule"]["positions"].size();
  EXPECT_GT(captures, 20u);
  std::size_t images = 0;
  for (const auto& entry : fs::directory_iterator(killed)) images += entry.path().extension() == ".jpg";
  EXPECT_EQ(images, 2 * captures);
  EXPECT_TRUE(fs::exists(killed / "kesta.json"));
  // The killed run's staging folder held a lock that died with it: the later run removed it.
  EXPECT_FALSE(fs::exists(results / ".Index of long.partial"));
}

// A percent-encoded URL path back to the file name bytes.
std::string Decoded(const std::string& url) {
  std::string text;
  for (std::size_t i = 0; i < url.size(); ++i) {
    // Two characters must follow the percent sign. In "a%26b" the sign is at 1, "26" is
    // hexadecimal for 38, which is '&', and i moves on to 3 so that the loop continues with 'b'. A
    // sign too near the end goes to the other branch and fails there.
    if (url[i] == '%' && i + 2 < url.size()) {
      text += static_cast<char>(std::stoi(url.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      // Any other character should have been percent-encoded. The cast is needed because isalnum
      // is undefined for negative values, which bytes of accented letters have where char is
      // signed.
      EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(url[i])) || std::string("-._~/").find(url[i]) != std::string::npos)
          << url << " holds '" << url[i] << "' unencoded";
      text += url[i];
    }
  }
  return text;
}

// The movies' data the catalogue page holds.
nlohmann::json PageData(const std::string& page) {
  const std::string lead = "<script type=\"application/json\" id=\"data\">";
  const std::size_t at = page.find(lead);
  if (at == std::string::npos) return {};
  const std::size_t from = at + lead.size();
  return nlohmann::json::parse(page.substr(from, page.find("</script>", from) - from));
}

TEST_F(ArchiveRunTest, TheCatalogueLinksEveryResultAndShowsItsMiddleCapture) {
  const std::string latin1 = "caf\xe9.avi";  // not UTF-8
  fs::copy_file(folder_ / kOddNames[0], out_ / latin1);
  const std::vector<fs::path> movies = {folder_ / kOddNames[6], folder_ / kOddNames[3], folder_ / kOddNames[4],
                                        out_ / latin1};
  const fs::path results = out_ / "results";
  fs::create_directories(results / "Index of broken");
  std::ofstream(results / "Index of broken" / "kesta.json") << "{\"movie\":";
  std::vector<std::string> args = {"--dir", results.string(), "--every", "20", "--quiet", "--report",
                                   (results / "kesta-1-0.jsonl").string(), (out_ / "unreadable.avi").string()};
  std::ofstream(out_ / "unreadable.avi") << "not a movie";
  for (const fs::path& movie : movies) args.push_back(movie.string());
  ASSERT_EQ(RunCli(args).status, 1);

  const fs::path site = out_ / "site";
  fs::create_directories(site);
  const auto result = RunCli({"--catalogue", (site / "catalogue.html").string(), results.string()});
  EXPECT_EQ(result.status, 1) << "a broken record is named and left out";
  EXPECT_NE(result.err.find("Index of broken/kesta.json: not a complete result record"), std::string::npos) << result.err;
  const std::string page = FileBytes(site / "catalogue.html");
  EXPECT_NE(page.find("<p>4 movies, total duration 0:00:04, 1 failed</p>"), std::string::npos);
  EXPECT_EQ(std::system(("xmllint --html --noout '" + (site / "catalogue.html").string() + "' 2>" +
                         (out_ / "xmllint.txt").string()).c_str()),
            0);
  EXPECT_TRUE(fs::is_empty(out_ / "xmllint.txt")) << "the page is not clean HTML";

  // Sorted by name (accented letters with their base letter); each links its
  // index page and shows the middle thumbnail; the folder is named once.
  const nlohmann::json data = PageData(page);
  ASSERT_TRUE(data.is_object()) << page.substr(0, 2000);
  const std::vector<std::string> sorted = {"a&b<c>.avi", "caf\xef\xbf\xbd.avi", "été.avi", "it's \"q\".avi"};
  const std::vector<fs::path> folders = {results / "Index of a&b<c>", results / "Index of caf\xe9",
                                         results / "Index of été", results / "Index of it's \"q\""};
  ASSERT_EQ(data["movies"].size(), sorted.size());
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    const nlohmann::json& movie = data["movies"][i];
    EXPECT_EQ(movie["n"], sorted[i]);
    const fs::path folder = site / Decoded(movie["r"].get<std::string>());
    EXPECT_EQ(folder.lexically_normal(), folders[i].lexically_normal() / "");
    EXPECT_EQ(movie["l"], "index.html");
    std::vector<std::string> thumbnails;
    for (const auto& entry : fs::directory_iterator(folders[i])) {
      if (entry.path().filename().string().starts_with("tmb_")) thumbnails.push_back(entry.path().filename().string());
    }
    std::sort(thumbnails.begin(), thumbnails.end());
    ASSERT_FALSE(thumbnails.empty());
    EXPECT_EQ(Decoded(movie.value("p", "")), thumbnails[(thumbnails.size() - 1) / 2]) << "the poster of " << sorted[i];
  }
  EXPECT_EQ(data["folders"][data["movies"][0]["d"].get<std::size_t>()], folder_.string());
  ASSERT_EQ(data["failed"].size(), 1u);
  EXPECT_EQ(data["failed"][0]["n"], "unreadable.avi");
  EXPECT_EQ(data["folders"][data["failed"][0]["d"].get<std::size_t>()], out_.string());
  // Nothing in the data can end its script element early.
  EXPECT_EQ(page.find("<c>"), std::string::npos);
}

}  // namespace
}  // namespace kesta
