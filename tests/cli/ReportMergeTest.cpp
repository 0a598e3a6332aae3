/*
 * Builds a folder of two JSON Lines reports that share one movie, then checks the merge twice:
 * first the map of last attempts, then the lines, messages and status of the whole merge. Both
 * checks read the same folder, so the broken tail WriteReport leaves in each file is input to
 * both.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "cli/ReportMerge.h"
#include "support/ScratchFolder.h"

namespace kesta {
namespace {
namespace fs = std::filesystem;

// A task's report lines: "movie|time|attempt|error" each (error "-" for none).
void WriteReport(const fs::path& file, const std::vector<std::string>& lines) {
  std::ofstream out(file);
  for (const std::string& fields : lines) {
    std::istringstream parts(fields);
    std::string movie, time, attempt, error;
    std::getline(parts, movie, '|');
    std::getline(parts, time, '|');
    std::getline(parts, attempt, '|');
    std::getline(parts, error, '|');
    // The "-" has to become a JSON null, since the test checks is_null(); std::stoi makes the
    // attempt a number and throws if that field is empty.
    nlohmann::ordered_json line = {{"file", movie}, {"error", error == "-" ? nlohmann::ordered_json() : nlohmann::ordered_json(error)},
                                   {"warning", nullptr}, {"movie", movie}, {"time", time}, {"attempt", std::stoi(attempt)}};
    out << line.dump() << '\n';
  }
  // With no closing quote or brace this cannot parse as JSON, so each file written adds one
  // problem.
  out << "{\"file\": \"/m/cut short";  // a task killed in its last write
}

// The last attempt by time wins, whatever order the report files sort in
// (task 17's file sorts before task 9's); listed movies without a line are named.
TEST(ReportMerge, EachMovieGetsItsLastAttemptAndTheMissingAreNamed) {
  const ScratchFolder scratch;
  const fs::path& folder = scratch.Path();
  WriteReport(folder / "kesta-9-0.jsonl", {"/m/a.avi|2027-01-04T10:00:00.000Z|1|Interrupted",
                                            "/m/b.avi|2027-01-04T10:00:01.000Z|1|-"});
  WriteReport(folder / "kesta-17-0.jsonl", {"/m/a.avi|2027-01-04T11:00:00.000Z|2|-",
                                             "/m/c.avi|2027-01-04T11:00:02.000Z|1|Cannot read the movie"});
  std::vector<std::string> problems;
  const auto last = LastAttempts(ReadReportFolder(folder, problems));
  EXPECT_EQ(problems.size(), 2u) << "the two lines cut short";
  // Four whole lines give three entries, as /m/a.avi is in both files.
  ASSERT_EQ(last.size(), 3u);
  EXPECT_EQ(last.at("/m/a.avi")["attempt"], 2);
  EXPECT_TRUE(last.at("/m/a.avi")["error"].is_null());

  std::ostringstream out, err;
  EXPECT_EQ(MergeReports(folder, {"/m/a.avi", "/m/b.avi", "/m/c.avi", "/m/d.avi"}, out, err), 1);
  std::istringstream lines(out.str());
  std::vector<std::string> movies;
  for (std::string line; std::getline(lines, line);) movies.push_back(nlohmann::json::parse(line)["movie"]);
  EXPECT_EQ(movies, (std::vector<std::string>{"/m/a.avi", "/m/b.avi", "/m/c.avi"}));
  EXPECT_NE(err.str().find("kesta-cli: failed: /m/c.avi: Cannot read the movie\n"), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("kesta-cli: never tried: /m/d.avi\n"), std::string::npos) << err.str();
  // a and b are done, c failed and d has no line: 2 + 1 + 0 + 1 = 4. The interrupted first attempt
  // at a is not counted, because its second replaced it.
  EXPECT_NE(err.str().find("4 movies: 2 done (0 with a warning), 1 failed, 0 interrupted, 1 never tried"),
            std::string::npos)
      << err.str();
}

}  // namespace
}  // namespace kesta
