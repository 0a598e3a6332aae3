#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "RenderTestSupport.h"
#include "core/Error.h"
#include "render/OutputLocation.h"
#include "render/StagingFolder.h"

namespace kesta {
namespace fs = std::filesystem;
namespace {

// " [xxxxxxxx]" of a path, worked out here: FNV-1a 64 over its bytes, the two halves xor-ed.
std::string Suffix(const fs::path& path) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (const char c : path.native()) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
  char text[16];
  std::snprintf(text, sizeof text, " [%08x]", static_cast<unsigned>((hash ^ (hash >> 32)) & 0xffffffffU));
  return text;
}

// A result folder marked as another movie's, as a finished run leaves it.
void MarkAs(const fs::path& folder, const fs::path& movie) {
  fs::create_directories(folder);
  std::ofstream(folder / kOwnerMarkName, std::ios::binary) << movie.native();
}

std::string FolderError(const fs::path& base, const fs::path& movie, OutputFolderClaims* claims = nullptr) {
  try {
    ResultFolderFor(base, "clip/", movie, claims);
  } catch (const Error& error) {
    return error.what();
  }
  return "";
}

// A movie's result folder is its name's unless another movie has that folder
// (on disk or in this batch) or the name was cut: then the name with a suffix
// from its own path, which is the same in every run.
TEST(ResultFolderTest, TheMoviesNameOrItsOwnSuffixedTwin) {
  const fs::path base = FreshFolder("result-folders");
  const fs::path a = base / "a" / "clip.avi";
  const fs::path b = base / "b" / "clip.avi";
  const fs::path mkv = base / "a" / "clip.mkv";
  EXPECT_EQ(ResultFolderFor(base, "clip/", a, nullptr), base / "Index of clip");
  MarkAs(base / "Index of clip", a);
  EXPECT_EQ(ResultFolderFor(base, "clip/", a, nullptr), base / "Index of clip") << "its own folder";
  EXPECT_EQ(ResultFolderFor(base, "clip/", b, nullptr), base / ("Index of clip" + Suffix(b)));
  EXPECT_EQ(ResultFolderFor(base, "clip/", mkv, nullptr), base / ("Index of clip" + Suffix(mkv)));
  EXPECT_NE(Suffix(b), Suffix(mkv));

  // In one batch, before anything is on disk.
  const fs::path fresh = FreshFolder("result-folders-batch");
  OutputFolderClaims claims;
  EXPECT_EQ(ResultFolderFor(fresh, "clip/", b, &claims), fresh / "Index of clip");
  EXPECT_EQ(ResultFolderFor(fresh, "clip/", a, &claims), fresh / ("Index of clip" + Suffix(a)));
  EXPECT_EQ(ResultFolderFor(fresh, "clip/", b, &claims), fresh / "Index of clip") << "the same movie again";

  // The twin too is another's (a hash that met another): an error naming both movies.
  MarkAs(base / ("Index of clip" + Suffix(b)), mkv);
  EXPECT_EQ(FolderError(base, b), "Cannot index " + b.string() + ": its result folder " +
                                      (base / ("Index of clip" + Suffix(b))).string() + " holds the result of " +
                                      mkv.string() + "; rename one of the two movies");
}

TEST(ResultFolderTest, CutNamesAndLinkedFoldersKeepOneFolderPerMovie) {
  const fs::path base = FreshFolder("result-folders-long");
  // 240-byte names that differ only after the cut: both carry their suffix, within the name limit.
  const fs::path one = base / (std::string(230, 'n') + "1.avi");
  const fs::path two = base / (std::string(230, 'n') + "2.avi");
  const std::string cut = "Index of " + std::string(211, 'n');
  const fs::path folder_one = ResultFolderFor(base, std::string(211, 'n') + "/", one, nullptr);
  const fs::path folder_two = ResultFolderFor(base, std::string(211, 'n') + "/", two, nullptr);
  EXPECT_EQ(folder_one, base / (cut + Suffix(one)));
  EXPECT_EQ(folder_two, base / (cut + Suffix(two)));
  EXPECT_LE(StagingParentFor(folder_one).filename().string().size(), 255u);
  EXPECT_LE((folder_one.filename().string() + " (stopped)").size(), 255u);

  // Through a linked folder the movie is the same movie.
  fs::create_directories(base / "real");
  std::ofstream(base / "real" / "clip.avi") << "x";
  fs::create_directory_symlink(base / "real", base / "link");
  EXPECT_EQ(MovieIdentity(base / "link" / "clip.avi"), base / "real" / "clip.avi");
  MarkAs(base / "Index of clip", base / "real" / "clip.avi");
  EXPECT_EQ(ResultFolderFor(base, "clip/", base / "link" / "clip.avi", nullptr), base / "Index of clip");
}

// A staging folder is held by a lock that dies with its process: a later run
// removes one whose process is gone, never one still held.
TEST(ResultFolderTest, AbandonedStagingFoldersGoAndHeldOnesStay) {
  const fs::path base = FreshFolder("staging-locks");
  const fs::path final_folder = base / "Index of clip";
  const fs::path movie = base / "clip.avi";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    StagingFolder killed = StagingFolder::Create(final_folder, movie);
    std::ofstream(killed.Path() / "frame.jpg") << "half";
    raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_EQ(FileNamesIn(StagingParentFor(final_folder)).size(), 1u) << "the killed run's folder";

  const StagingFolder held = StagingFolder::Create(final_folder, movie);
  EXPECT_EQ(FileNamesIn(StagingParentFor(final_folder)), std::vector<std::string>{held.Path().filename().string()});
  EXPECT_EQ(FolderOwner(held.Path()), movie);
  const StagingFolder beside = StagingFolder::Create(final_folder, movie);  // another movie of this process at once
  EXPECT_TRUE(fs::is_directory(held.Path()));
  EXPECT_NE(beside.Path(), held.Path());
}

// Placing checks again: a result another task put in place meanwhile stays,
// and this one goes to its twin; its own "(stopped)" folder goes, another's stays.
TEST(ResultFolderTest, PlacingNeverReplacesAnotherMoviesResult) {
  const fs::path base = FreshFolder("placing");
  const fs::path final_folder = base / "Index of clip";
  const fs::path mine = base / "b" / "clip.avi";
  const fs::path other = base / "a" / "clip.avi";
  const StagingFolder staging = StagingFolder::Create(final_folder / "", mine);
  std::ofstream(staging.Path() / "index.html") << "mine";
  MarkAs(final_folder, other);
  std::ofstream(final_folder / "index.html") << "other";
  MarkAs(base / "Index of clip (stopped)", other);
  MarkAs(base / "Index of clip (failed)", mine);  // a run of this movie begun before the other took the name
  MarkAs(base / ("Index of clip" + Suffix(mine) + " (stopped)"), mine);

  const fs::path placed = ReplaceWithStaging(staging.Path(), final_folder / "");
  EXPECT_EQ(placed, base / ("Index of clip" + Suffix(mine)));
  EXPECT_EQ(FileBytes(placed / "index.html"), "mine");
  EXPECT_EQ(FileBytes(final_folder / "index.html"), "other");
  EXPECT_TRUE(fs::exists(base / "Index of clip (stopped)"));
  EXPECT_FALSE(fs::exists(base / "Index of clip (failed)"));
  EXPECT_FALSE(fs::exists(base / ("Index of clip" + Suffix(mine) + " (stopped)")));
  EXPECT_FALSE(fs::exists(StagingParentFor(final_folder)));

  // Both names are other movies': an error naming both, and nothing replaced.
  const fs::path third = base / "c" / "clip.avi";
  const StagingFolder again = StagingFolder::Create(final_folder / "", third);
  MarkAs(base / ("Index of clip" + Suffix(third)), other);
  try {
    ReplaceWithStaging(again.Path(), final_folder / "");
    ADD_FAILURE() << "placed over another movie's result";
  } catch (const Error& error) {
    EXPECT_EQ(std::string(error.what()), "Cannot move the output of " + third.string() + " to " +
                                             (base / ("Index of clip" + Suffix(third))).string() +
                                             ": it holds the result of " + other.string() +
                                             "; rename one of the two movies");
  }
  EXPECT_EQ(FileBytes(final_folder / "index.html"), "other");
}

}  // namespace
}  // namespace kesta
