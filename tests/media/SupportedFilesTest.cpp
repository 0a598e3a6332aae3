/*
 * Checks which file names pass as movies by their extension alone, without opening a file. Letter
 * case does not matter, a dot in a folder name does not count, and a name that consists of just an
 * extension is refused.
 */
#include <gtest/gtest.h>

#include "media/SupportedFiles.h"

namespace kesta {
namespace {

TEST(SupportedFilesTest, ExtensionsOfClassicAndTodaysMoviesPass) {
  const struct {
    const char* name;
    bool supported;
  } cases[] = {
      {"a.avi", true},  {"A.MOV", true},  {"b.mkv", true},   {"c.webm", true}, {"d.m4v", true},
      {"e.ts", true},   {"f.M2TS", true}, {"g.mts", true},   {"h.ogv", true},  {"i.flv", true},
      {"j.3gp", true},  {"k.vob", true},  {"l.mpeg4", true}, {"x.mp", true},   // a part of ".mpg" still passes
      {"song.mp3", false}, {"pic.jpg", false}, {"movie", false}, {"dir.mkv/movie", false}, {"x.mk3d", false},
      {".mp4", false}, {"/m/.AVI", false},  // only an extension: no name part
  };
  for (const auto& c : cases) EXPECT_EQ(HasSupportedExtension(c.name), c.supported) << c.name;
}

}  // namespace
}  // namespace kesta
