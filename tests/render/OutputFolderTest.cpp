#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include <unistd.h>

#include "RenderTestSupport.h"
#include "core/Error.h"
#include "render/FileRenderer.h"
#include "render/OutputFiles.h"
#include "render/OutputLocation.h"
#include "render/RendererSettings.h"

namespace kesta {
namespace fs = std::filesystem;
namespace {

// The files of a run named after a movie path, without opening the movie.
TOutputFiles NamedFiles(const fs::path& movie, const char* location, const fs::path& custom = {}) {
  const RendererSettings settings = RendererSettings::Read(SettingsWith({{"IndexLocation", location}}));
  return TOutputFiles(movie, settings.IndexLocation, custom, nullptr, settings.Quality);
}

// Chooses the base folder and makes the staging folder, as the driver does when a run begins.
std::string BeginError(TOutputFiles& files) {
  try {
    files.ChooseBaseFolder();
    files.CreateFolder();
  } catch (const Error& error) {
    return error.what();
  }
  return "";
}

// A run writes into a hidden staging folder beside its result folder, so an
// earlier result stays untouched until the run finishes.
TEST(OutputFolderTest, BesideTheMovieThroughAStagingFolder) {
  const fs::path movies = FreshFolder("beside");
  fs::create_directory(movies / "Index of clip");
  std::ofstream(movies / "Index of clip" / "keep.txt") << "x";
  TOutputFiles files = NamedFiles(movies / "clip.mpg", "0");
  EXPECT_EQ(BeginError(files), "");
  EXPECT_EQ(files.RootName(), "clip");
  EXPECT_EQ(files.FinalFolder().string(), (movies / "Index of clip/").string());
  // Named with the host, the process and a random part: pods all have process number 1.
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  EXPECT_EQ(files.OutputFolder().parent_path(), movies / ".Index of clip.partial");
  EXPECT_TRUE(files.OutputFolder().filename().string().starts_with(std::string(host) + "-" + std::to_string(getpid()) + "-"))
      << files.OutputFolder();
  EXPECT_TRUE(fs::is_directory(files.OutputFolder()));
  EXPECT_EQ(FileNamesIn(movies / "Index of clip"), std::vector<std::string>{"keep.txt"});
}

TEST(OutputFolderTest, SpecialAndCustomFolders) {
  const fs::path temp = FreshFolder("tmpdir");
  const char* old_tmpdir = std::getenv("TMPDIR");
  const std::string saved = old_tmpdir != nullptr ? old_tmpdir : "";
  setenv("TMPDIR", temp.c_str(), 1);
  TOutputFiles in_temp = NamedFiles("/nowhere/trip.avi", "3");
  EXPECT_EQ(BeginError(in_temp), "");
  if (old_tmpdir != nullptr) setenv("TMPDIR", saved.c_str(), 1); else unsetenv("TMPDIR");
  EXPECT_EQ(in_temp.FinalFolder(), temp / "Index of trip" / "");
  EXPECT_TRUE(fs::is_directory(in_temp.OutputFolder()));

  // A custom folder that does not exist yet is made with its parents.
  const fs::path custom = FreshFolder("custom") / "made" / "with parents";
  TOutputFiles in_custom = NamedFiles("/nowhere/trip.avi", "5", custom);
  EXPECT_EQ(BeginError(in_custom), "");
  EXPECT_EQ(in_custom.FinalFolder(), custom / "Index of trip" / "");
  EXPECT_EQ(in_custom.OutputFolder().parent_path().parent_path(), custom);
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (had_) setenv(name_, old_.c_str(), 1); else unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
  const char* name_;
  bool had_ = false;
  std::string old_;
};

// The desktop and documents locations follow the user's user-dirs.dirs and are
// made, with their parents, in a home that lacks them.
TEST(OutputFolderTest, DesktopAndDocumentsOfAFreshHome) {
  struct Case {
    const char* name;
    const char* user_dirs;  // null: no user-dirs.dirs
    const char* location;
    fs::path expected;      // below the home
  };
  const Case cases[] = {
      {"no desktop", nullptr, "1", "Desktop"},
      {"no documents", nullptr, "2", "Documents"},
      {"german desktop", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n", "1", "Schreibtisch"},
      {"nested documents", "XDG_DOCUMENTS_DIR=\"$HOME/Daten/Dokumente\"\n", "2", fs::path("Daten") / "Dokumente"},
  };
  for (const Case& each : cases) {
    const fs::path home = FreshFolder(std::string("home ") + each.name);
    const ScopedEnv home_env("HOME", home.string());
    const ScopedEnv config_env("XDG_CONFIG_HOME", (home / ".config").string());
    if (each.user_dirs != nullptr) {
      fs::create_directories(home / ".config");
      std::ofstream(home / ".config" / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n" << each.user_dirs;
    }
    TOutputFiles files = NamedFiles("/nowhere/trip.avi", each.location);
    EXPECT_EQ(BeginError(files), "") << each.name;
    EXPECT_EQ(files.FinalFolder(), home / each.expected / "Index of trip" / "") << each.name;
    EXPECT_TRUE(fs::is_directory(files.OutputFolder())) << each.name;
    EXPECT_FALSE(each.user_dirs != nullptr && fs::exists(home / "Desktop")) << each.name;
  }
}

TEST(OutputFolderTest, UnknownLocationsAndUncreatableFolders) {
  TOutputFiles ftp = NamedFiles("/nowhere/trip.avi", "4");
  EXPECT_EQ(BeginError(ftp), "Unknown export location: 4");
  // A number that is no item of the list is read as the key's fallback, the movie's folder.
  for (const char* location : {"6", "-1"}) {
    TOutputFiles files = NamedFiles("/nowhere/trip.avi", location);
    EXPECT_EQ(BeginError(files), "Cannot create: /nowhere/Index of trip/: No such file or directory") << location;
  }
  TOutputFiles no_custom = NamedFiles("/nowhere/trip.avi", "5");
  EXPECT_NE(BeginError(no_custom), "");

  // The base folder must exist: only one level is created.
  TOutputFiles missing_base = NamedFiles("/nowhere/at/all/trip.avi", "0");
  EXPECT_EQ(BeginError(missing_base), "Cannot create: /nowhere/at/all/Index of trip/: No such file or directory");

  // A file in the way of the folder.
  const fs::path movies = FreshFolder("blocked");
  std::ofstream(movies / "Index of trip") << "not a folder";
  TOutputFiles blocked = NamedFiles(movies / "trip.avi", "0");
  EXPECT_EQ(BeginError(blocked), "Cannot create: " + (movies / "Index of trip/").string() + ": File exists");
}

TEST(OutputFolderTest, ClaimsGiveEachMovieOfABatchAFolderOfItsOwn) {
  const fs::path base = FreshFolder("claims");
  OutputFolderClaims claims;
  // Spelled differently, the same folder is still the same claim; the same movie may claim it again.
  EXPECT_EQ(claims.Claim(base / "Index of clip", "/m/a/clip.avi"), "/m/a/clip.avi");
  EXPECT_EQ(claims.Claim(base / "." / "Index of clip", "/m/b/clip.avi"), "/m/a/clip.avi");
  EXPECT_EQ(claims.Claim(base / "." / "Index of clip", "/m/a/clip.avi"), "/m/a/clip.avi");
  EXPECT_EQ(claims.Claim(base / "Index of other", "/m/b/clip.avi"), "/m/b/clip.avi");
  // A new batch starts afresh.
  EXPECT_EQ(OutputFolderClaims().Claim(base / "Index of clip", "/m/b/clip.avi"), "/m/b/clip.avi");
}

TEST(OutputFolderTest, ACollagePageBeyondWhatImagesHoldIsRefusedAtTheStart) {
  const fs::path movies = FreshFolder("huge_page");
  const RendererSettings settings = RendererSettings::Read(SettingsWith({{"IndexLocation", "0"}, {"Collage", "1"},
      {"ThumbnailSizeType", "1"}, {"ThumbWidth", "1000"}, {"PicturesPerRow", "32"}, {"RowsPerPage", "120"}}));
  TOutputFiles files(movies / "trip.avi", settings.IndexLocation, {}, nullptr, settings.Quality);
  const TCaptionFont font;
  const FrameComposer composer(settings, font);
  TFileRenderer writer;
  try {
    writer.BeginRender(WriterContext{&settings, &font, &composer, nullptr, &files});
    ADD_FAILURE() << "the page was allocated";
  } catch (const Error& error) {
    EXPECT_STREQ(error.what(), "Collage page too large: 34600 x 95310 pixels");
  }
}

}  // namespace
}  // namespace kesta
