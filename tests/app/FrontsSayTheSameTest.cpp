// kesta-cli and the desktop batch, given the same settings and the same movies,
// decide alike and say the same: a size the job refuses, a movie that fails in
// the middle of a batch, a movie done with a warning.
#include <QSignalSpy>
#include <QTest>
#include <fstream>
#include <iterator>

#include "AppTestSupport.h"
#include "FakeSettingsLink.h"
#include "Subprocess.h"
#include "app/BatchController.h"
#include "tools/TestMovie.h"

namespace kesta {
namespace fs = std::filesystem;

class FrontsSayTheSameTest : public QObject {
  Q_OBJECT

  AppTestEnvironment environment_;

  static QString Text(const fs::path& path) { return QString::fromStdString(path.string()); }

  // The desktop batch of Files with Settings, through the controller alone.
  struct DesktopRun {
    FakeSettingsLink link;
    BatchController batch{link};
    QSignalSpy failed{&batch, &BatchController::FileFailed};
    QSignalSpy noted{&batch, &BatchController::FileNoted};
    QSignalSpy done{&batch, &BatchController::FileDone};
    QSignalSpy reported{&batch, &BatchController::BatchReported};

    DesktopRun(const std::vector<std::pair<std::string, std::string>>& settings, bool default_template) {
      link.Set("IndexLocation", "0");
      link.Set("AvoidIndexingStartEnd", "0");
      for (const auto& [key, value] : settings) link.Set(key, value);
      link.default_template = default_template;
    }
    void Run(const std::vector<fs::path>& files) {
      QStringList names;
      for (const fs::path& file : files) names << Text(file);
      batch.Request(names);
      QTRY_VERIFY_WITH_TIMEOUT(!batch.Busy(), 60000);
    }
  };

  // kesta-cli with the same settings as --set options.
  static testing::RunResult RunCli(const std::vector<std::pair<std::string, std::string>>& settings,
                                   const std::vector<std::string>& options, const std::vector<fs::path>& files) {
    std::vector<std::string> args{"--quiet", "--set", "IndexLocation=0", "--set", "AvoidIndexingStartEnd=0"};
    for (const auto& [key, value] : settings) args.insert(args.end(), {"--set", key + "=" + value});
    args.insert(args.end(), options.begin(), options.end());
    for (const fs::path& file : files) args.push_back(file.string());
    return testing::RunCli(args);
  }

  static std::size_t EntriesIn(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
  }

  static fs::path MakeMovie(const fs::path& folder, const std::string& name, int width, int height, int frames) {
    TestMovieOptions options = TestMoviePreset("avi-mpeg4");
    options.width = width;
    options.height = height;
    options.frame_count = frames;
    options.audio_codec.clear();
    MakeTestMovie(folder / name, options);
    return folder / name;
  }

private slots:
  // Thumbnails smaller than a pixel are refused by the job with one text:
  // kesta-cli says it before any movie when it sees the size (exit 2) and as
  // the movie's error when the size is the movie's own; the desktop says it as
  // the movie's failure. Nothing is written, no "(failed)" folder either.
  void ThumbnailsTooSmallForAnImageFile() {
    const fs::path folder = environment_.NewFolder("too-small");
    const fs::path movie = MakeMovie(folder, "tiny.avi", 16, 16, 10);
    const std::string expected_fixed =
        "frames of 8x6 give thumbnails of 0x0 pixels, too small for an image file; "
        "the smallest frame size of this shape that works is 56x42";
    const std::string expected_own =
        "frames of 16x16 give thumbnails of 0x0 pixels, too small for an image file; "
        "the smallest frame size of this shape that works is 64x64";
    const std::vector<std::pair<std::string, std::string>> fixed{
        {"Renderer", "1"}, {"ThumbSize", "1"}, {"FrameWidth", "8"}, {"FrameHeight", "6"}};

    DesktopRun desktop(fixed, false);
    desktop.Run({movie});
    QCOMPARE(desktop.failed.size(), 1);
    QCOMPARE(desktop.failed[0][1].toString(), Text(movie) + ": " + QString::fromStdString(expected_fixed));
    DesktopRun own({{"Renderer", "1"}, {"ThumbSize", "1"}}, true);
    own.Run({movie});
    QCOMPARE(own.failed.size(), 1);
    QCOMPARE(own.failed[0][1].toString(), Text(movie) + ": " + QString::fromStdString(expected_own));
    QCOMPARE(EntriesIn(folder), std::size_t{1});

    const testing::RunResult before_any_movie = RunCli(fixed, {}, {movie});
    QCOMPARE(before_any_movie.status, 2);
    QVERIFY2(before_any_movie.err.starts_with("kesta-cli: " + expected_fixed + "\n"), before_any_movie.err.c_str());
    const testing::RunResult own_size = RunCli({{"Renderer", "1"}, {"ThumbSize", "1"}}, {"--size", "movie"}, {movie});
    QCOMPARE(own_size.status, 1);
    QVERIFY2(own_size.err.find("kesta-cli: " + movie.string() + ": " + expected_own + "\n") != std::string::npos,
             own_size.err.c_str());
    QCOMPARE(EntriesIn(folder), std::size_t{1});
  }

  // A movie shown larger than the frame fields allow keeps the size set, and
  // both fronts say so in the same words.
  void ShownSizeLargerThanTheFieldsAllow() {
    const fs::path folder = environment_.NewFolder("too-large");
    const fs::path movie = MakeMovie(folder, "wide.avi", 6000, 16, 2);
    const std::string note = "the movie's 6000x16 is larger than the 5000-pixel limit; frames are 320x240";
    DesktopRun desktop({{"Renderer", "0"}, {"IndexEveryCount", "50"}}, true);
    desktop.Run({movie});
    QVERIFY(desktop.failed.isEmpty());
    QCOMPARE(desktop.noted.size(), 1);
    QCOMPARE(desktop.noted[0][0].toString(), Text(movie) + ": " + QString::fromStdString(note));
    // The batch's end says it again, where it cannot be missed.
    QCOMPARE(desktop.reported[0][1].toString(), Text(movie) + ": " + QString::fromStdString(note));
    QCOMPARE(desktop.reported[0][2].toBool(), false);

    const testing::RunResult cli = RunCli({{"Renderer", "0"}, {"IndexEveryCount", "50"}}, {"--dir", (folder / "cli").string()}, {movie});
    QCOMPARE(cli.status, 0);
    QVERIFY2(cli.err.find("kesta-cli: " + movie.string() + ": " + note + "\n") != std::string::npos, cli.err.c_str());
  }

  // The second of three movies fails: both fronts index the third and report the second with its reason.
  void AFailedMovieInTheMiddleOfABatch() {
    const fs::path folder = environment_.NewFolder("middle");
    const fs::path first = MakeMovie(folder, "first.avi", 64, 48, 30);
    const fs::path broken = folder / "broken.avi";
    std::ofstream(broken) << "not a movie\n";
    const fs::path third = MakeMovie(folder, "third.avi", 64, 48, 30);
    const std::vector<std::pair<std::string, std::string>> settings{{"Renderer", "0"}, {"IndexEveryCount", "50"}};
    const std::string reason = broken.string() + ": not a movie, sound or picture file that can be read";

    DesktopRun desktop(settings, false);
    desktop.Run({first, broken, third});
    QCOMPARE(desktop.failed.size(), 1);
    QCOMPARE(desktop.failed[0][1].toString(), QString::fromStdString(reason));
    QCOMPARE(desktop.done.size(), 2);
    QCOMPARE(desktop.reported.size(), 1);
    QCOMPARE(desktop.reported[0][0].toString(), QStringLiteral("2 of 3 files indexed; 1 failed"));
    QCOMPARE(desktop.reported[0][1].toString(),
             QStringLiteral("1 of 3 files could not be indexed:\n\n") + QString::fromStdString(reason));
    QCOMPARE(desktop.reported[0][2].toBool(), true);
    QCOMPARE(FrameNumbersIn(folder / "Index of third"), (std::vector<std::int64_t>{0, 15}));
    fs::rename(folder / "Index of first", folder / "desktop first");
    fs::rename(folder / "Index of third", folder / "desktop third");

    const testing::RunResult cli = RunCli(settings, {}, {first, broken, third});
    QCOMPARE(cli.status, 1);
    QVERIFY2(cli.err.find("kesta-cli: " + reason + "\n") != std::string::npos, cli.err.c_str());
    QCOMPARE(FrameNumbersIn(folder / "Index of third"), (std::vector<std::int64_t>{0, 15}));
  }

  // A movie that needs more memory than its limit fails with the same words on
  // both fronts, and the next movie is indexed.
  void AMovieOverItsMemoryLimit() {
    const fs::path folder = environment_.NewFolder("memory");
    // Distinct pictures enough to pass the ceiling, however the run spares repeats.
    const fs::path big = MakeMovie(folder, "big.avi", 3840, 2160, 16);
    const fs::path next = MakeMovie(folder, "next.avi", 64, 48, 30);
    const std::vector<std::pair<std::string, std::string>> settings{{"Renderer", "0"}, {"IndexEveryCount", "10"}};
    const std::string reason = big.string() + ": The movie needed more than 40 MiB of memory";

    DesktopRun desktop(settings, true);
    desktop.batch.SetMovieLimits(MovieLimits{std::chrono::seconds(0), 40});
    desktop.Run({big, next});
    QCOMPARE(desktop.failed.size(), 1);
    QVERIFY2(desktop.failed[0][1].toString().startsWith(QString::fromStdString(reason)),
             qPrintable(desktop.failed[0][1].toString()));
    QCOMPARE(desktop.done.size(), 1);
    fs::rename(folder / "Index of next", folder / "desktop next");

    const testing::RunResult cli = RunCli(settings, {"--movie-memory", "40", "--size", "movie"}, {big, next});
    QCOMPARE(cli.status, 1);
    QVERIFY2(cli.err.find("kesta-cli: " + reason) != std::string::npos, cli.err.c_str());
    QVERIFY(fs::exists(folder / "Index of next"));
  }

  // A movie readable only in part keeps the frames before the damage and is
  // done with a warning: counted as done on both fronts, and said.
  void AMovieDoneWithAWarning() {
    const fs::path folder = environment_.NewFolder("warned");
    TestMovieOptions options = TestMoviePreset("mp4");
    options.frame_count = 150;
    options.width = 64;
    options.height = 48;
    options.audio_codec.clear();
    options.index_at_front = true;
    MakeTestMovie(folder / "whole.mp4", options);
    const fs::path cut = folder / "cut.mp4";
    {
      std::ifstream in(folder / "whole.mp4", std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      std::ofstream(cut, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size() / 2));
    }
    fs::remove(folder / "whole.mp4");
    const std::vector<std::pair<std::string, std::string>> settings{{"Renderer", "0"}, {"IndexEveryCount", "10"}};

    DesktopRun desktop(settings, false);
    desktop.Run({cut});
    QVERIFY(desktop.failed.isEmpty());
    QCOMPARE(desktop.done.size(), 1);
    const QString warning = desktop.done[0][1].toString();
    QVERIFY2(warning.startsWith("The movie could be read only up to"), qPrintable(warning));
    // Nothing failed: the batch's end has no failure to report.
    QCOMPARE(desktop.reported[0][1].toString(), QString());
    QCOMPARE(desktop.reported[0][2].toBool(), false);
    fs::rename(folder / "Index of cut", folder / "desktop");

    const testing::RunResult cli = RunCli(settings, {"--json"}, {cut});
    QCOMPARE(cli.status, 0);
    QVERIFY2(cli.err.find("kesta-cli: " + cut.string() + ": warning: " + warning.toStdString()) != std::string::npos,
             cli.err.c_str());
    QVERIFY2(cli.out.find("\"status\": \"done with a warning\"") != std::string::npos, cli.out.c_str());
  }
};

}  // namespace kesta

QTEST_MAIN(kesta::FrontsSayTheSameTest)
#include "FrontsSayTheSameTest.moc"
