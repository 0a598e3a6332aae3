// kesta-cli and the desktop batch, given the same settings and the same movies,
// write the same files: the same names with the same bytes.
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

#include "AppTestSupport.h"
#include "FakeSettingsLink.h"
#include "Subprocess.h"
#include "app/BatchController.h"
#include "core/ContactSheet.h"
#include "core/Format.h"
#include "graphics/JpegCodec.h"
#include "render/StagingFolder.h"
#include "tools/TestMovie.h"

// Setting keys with their stored texts.
using KeyValues = std::vector<std::pair<std::string, std::string>>;
Q_DECLARE_METATYPE(KeyValues)

namespace kesta {
namespace fs = std::filesystem;
namespace {

// Every file under Folder by its path relative to Folder, with its bytes. The
// record kesta-cli leaves for --skip-existing is the command line's own and is
// left out, and so is the folder's owner mark.
std::map<std::string, std::string> Tree(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    // The owner mark names the movie whatever made the folder; it is no output.
    if (!entry.is_regular_file() || entry.path().filename() == "kesta.json" ||
        entry.path().filename() == kOwnerMarkName) {
      continue;
    }
    QFile file(QString::fromStdString(entry.path().string()));
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + entry.path().string());
    files[fs::relative(entry.path(), folder).string()] = file.readAll().toStdString();
  }
  return files;
}

// The frame pictures of one movie's folder in a tree (thumbnails and pages left out).
std::vector<std::string> FramePictures(const std::map<std::string, std::string>& tree, const std::string& folder) {
  std::vector<std::string> frames;
  for (const auto& [name, bytes] : tree) {
    const fs::path path(name);
    const bool thumbnail = path.filename().string().starts_with("tmb_");
    if (path.parent_path() == folder && path.extension() == ".jpg" && !thumbnail) frames.push_back(bytes);
  }
  return frames;
}

}  // namespace

class FrontsAgreeTest : public QObject {
  Q_OBJECT

  AppTestEnvironment environment_;
  fs::path movies_;
  std::vector<std::string> files_;

  // Moves the "Index of" folders the movies got into Target, so the next front starts afresh.
  void MoveOutput(const fs::path& target) const {
    fs::create_directories(target);
    for (const auto& entry : fs::directory_iterator(movies_)) {
      if (entry.is_directory()) fs::rename(entry.path(), target / entry.path().filename());
    }
  }

private slots:
  void initTestCase() {
    SetDecimalSeparator('.');
    movies_ = environment_.NewFolder("movies");
    // Two seconds each: square pixels at 30 per second in AVI, and H.264 with
    // B-frames at 25 per second stored at 192 x 144 and shown at 16:9 (256 x 144).
    files_.push_back(MakeMovie(movies_, "clip.avi", "avi-mpeg4", 160, 120, 2).string());
    TestMovieOptions wide = TestMoviePreset("mp4");
    wide.width = 192;
    wide.height = 144;
    wide.aspect_width = 16;
    wide.aspect_height = 9;
    wide.rate_numerator = 25;
    wide.frame_count = 50;
    wide.keyframe_interval = 12;
    MakeTestMovie(movies_ / "wide movie #1.mp4", wide);
    files_.push_back((movies_ / "wide movie #1.mp4").string());
  }

  // Settings without random shifts, as stored texts both fronts take; the
  // "Default" template row gives kesta-cli no size, the others a fixed one.
  // Both fronts draw captions in the first-run font (the fake dialog's and kesta-cli's default).
  void SameSettingsSameFiles_data() {
    QTest::addColumn<KeyValues>("settings");
    QTest::addColumn<bool>("default_template");
    // The dialog takes the contact-sheet settings, kesta-cli --sheet.
    QTest::addColumn<bool>("sheet");
    const std::pair<std::string, std::string> fixed_width{"FrameWidth", "200"}, fixed_height{"FrameHeight", "150"};
    QTest::newRow("file sequence") << KeyValues{{"Renderer", "0"}, {"IndexEveryCount", "25"}, fixed_width, fixed_height}
                                   << false << false;
    QTest::newRow("collage pages") << KeyValues{{"Renderer", "0"}, {"Collage", "1"}, {"PicturesPerRow", "3"},
                                                {"RowsPerPage", "2"}, {"IndexEveryCount", "10"}, {"FileType", "1"},
                                                fixed_width, fixed_height}
                                   << false << false;
    QTest::newRow("html index page") << KeyValues{{"Renderer", "1"}, {"IndexEveryCount", "20"}, {"Description", "two\r\nlines"},
                                                  fixed_width, fixed_height}
                                     << false << false;
    QTest::newRow("captions") << KeyValues{{"Renderer", "0"}, {"IndexEveryCount", "25"}, {"ActivateWatermark", "1"},
                                           {"FrameCounterWatermark", "1"}, fixed_width, fixed_height}
                              << false << false;
    QTest::newRow("web gallery") << KeyValues{{"Renderer", "2"}, {"IndexEveryCount", "25"}, fixed_width, fixed_height}
                                 << false << false;
    QTest::newRow("web thumbnails") << KeyValues{{"Renderer", "7"}, {"IndexEveryCount", "1"}, {"IndexEveryUnit", "1"},
                                                 fixed_width, fixed_height}
                                    << false << false;
    QTest::newRow("schedule longer than the movie")
        << KeyValues{{"Renderer", "0"}, {"IndexEveryCount", "1"}, {"IndexEveryUnit", "2"}, fixed_width, fixed_height}
        << false << false;
    QTest::newRow("default template") << KeyValues{{"Renderer", "1"}, {"IndexEveryCount", "25"}} << true << false;
    QTest::newRow("contact sheet") << KeyValues{} << true << true;
  }

  void SameSettingsSameFiles() {
    QFETCH(KeyValues, settings);
    QFETCH(bool, default_template);
    QFETCH(bool, sheet);
    settings.insert(settings.begin(), {{"IndexLocation", "0"}, {"AvoidIndexingStartEnd", "0"}});
    const fs::path trees = environment_.NewFolder(std::string("trees-") + QTest::currentDataTag());

    FakeSettingsLink link;
    if (sheet) {
      for (const auto& [id, text] : ContactSheetSettings()) link.Set(KeyOf(id).Key, text);
    }
    for (const auto& [key, value] : settings) link.Set(key, value);
    link.default_template = default_template;
    BatchController batch(link);
    QSignalSpy failed(&batch, &BatchController::FileFailed);
    QString fell_back_hint;
    connect(&batch, &BatchController::ScheduleFellBack, this, [&] { fell_back_hint = link.hint_text; });
    QStringList files;
    for (const std::string& file : files_) files << QString::fromStdString(file);
    batch.Request(files);
    QTRY_VERIFY_WITH_TIMEOUT(!batch.Busy(), 120000);
    QVERIFY2(failed.isEmpty(), failed.isEmpty() ? "" : qPrintable(failed.first().at(1).toString()));
    MoveOutput(trees / "desktop");

    std::vector<std::string> args{"--quiet"};
    if (sheet) args.push_back("--sheet");
    for (const auto& [key, value] : settings) args.insert(args.end(), {"--set", key + "=" + value});
    args.insert(args.end(), files_.begin(), files_.end());
    const testing::RunResult cli = testing::RunCli(args);
    QVERIFY2(cli.status == 0, cli.err.c_str());
    MoveOutput(trees / "cli");

    const auto desktop_files = Tree(trees / "desktop");
    const auto cli_files = Tree(trees / "cli");
    std::vector<std::string> desktop_names, cli_names;
    for (const auto& entry : desktop_files) desktop_names.push_back(entry.first);
    for (const auto& entry : cli_files) cli_names.push_back(entry.first);
    QCOMPARE(cli_names, desktop_names);
    for (const auto& [name, bytes] : desktop_files) QVERIFY2(cli_files.at(name) == bytes, name.c_str());

    // What each row is there to show, read from the files themselves.
    const std::string tag = QTest::currentDataTag();
    if (tag == "schedule longer than the movie") {
      // Every minute of a two-second movie falls back to every 5 percent: 20 frames.
      QCOMPARE(FramePictures(desktop_files, "Index of clip").size(), std::size_t{20});
      QVERIFY2(cli.err.find("clip.avi: every 1 minute is not shorter than the movie (2 s); indexing every 5 percent") !=
                   std::string::npos,
               cli.err.c_str());
      // The desktop shows the job's answer, the hint with the step asked for; the settings stay.
      QVERIFY2(fell_back_hint.startsWith(QStringLiteral("The Calculated Indexing time of ~60.00 sec. exceeds")),
               qPrintable(fell_back_hint));
      QCOMPARE(link.store.ReadValue("IndexEveryCount"), std::string("1"));
      QCOMPARE(link.store.ReadValue("IndexEveryUnit"), std::string("2"));
    } else if (tag == "default template") {
      // Frames at the size a player shows: 256 x 144 for the 16:9 movie stored at 192 x 144.
      const std::vector<std::string> frames = FramePictures(desktop_files, "Index of wide movie #1");
      QCOMPARE(frames.size(), std::size_t{4});
      Bitmap32 picture;
      QVERIFY(DecodeJPEG({reinterpret_cast<const std::uint8_t*>(frames[0].data()), frames[0].size()}, picture));
      QCOMPARE(QSize(picture.Width(), picture.Height()), QSize(256, 144));
      QCOMPARE(link.resolution_text, QStringLiteral("256x144-wide movie #1.mp4"));
    } else if (tag == "contact sheet") {
      // One page per movie, 4 pictures of 368 pixels a row: 1912 pixels wide.
      for (const char* page : {"Index of clip/clip_Collage_0.jpg", "Index of wide movie #1/wide movie #1_Collage_0.jpg"}) {
        const std::string& bytes = desktop_files.at(page);
        Bitmap32 picture;
        QVERIFY(DecodeJPEG({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, picture));
        QCOMPARE(picture.Width(), 1912);
      }
      QCOMPARE(desktop_files.size(), std::size_t{2});
    } else {
      QVERIFY(desktop_files.size() >= 4);
    }
  }
};

}  // namespace kesta

QTEST_MAIN(kesta::FrontsAgreeTest)
#include "FrontsAgreeTest.moc"
