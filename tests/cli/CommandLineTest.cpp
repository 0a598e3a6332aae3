/*
 * Checks how ParseCommandLine turns arguments into settings, flags, font and file names, without
 * running the program. Parse() serves the accepted lines and adds a movie name itself;
 * UsageMessage() serves the refused ones and returns the error text. Most checks are tables of
 * arguments with the expected setting texts or messages. Others walk the program's own key and
 * list tables, so that a new key or item is covered without a new row. The order of precedence
 * also matters here: a settings file comes first, then --set, then the friendly options.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "cli/CommandLine.h"
#include "cli/ListOptions.h"
#include "cli/UsageError.h"
#include "core/ContactSheet.h"
#include "core/SettingKeys.h"
#include "support/ScratchFolder.h"

namespace kesta {
namespace {

// Adds the movie name as the last argument, so a test's own arguments must not end with an option
// still waiting for its value. A UsageError is not caught here and fails the test.
CliOptions Parse(std::vector<std::string> args) {
  std::ostringstream out;
  args.push_back("movie.avi");
  auto options = ParseCommandLine(args, out);
  EXPECT_TRUE(options.has_value());
  return std::move(*options);
}

// Takes the arguments as they stand, so each caller supplies its own file name. If the line is
// accepted, the fixed text returned matches none of the expected messages, and the failure output
// shows it.
std::string UsageMessage(const std::vector<std::string>& args) {
  std::ostringstream out;
  try {
    ParseCommandLine(args, out);
  } catch (const UsageError& error) {
    return error.what();
  }
  return "no usage error";
}

TEST(CommandLine, StartsFromTheFirstRunDefaults) {
  const CliOptions options = Parse({});
  TSettings stored;
  options.Settings.Store(stored);
  // Equal counts catch a stored name that is not in the key table, which the loop below would not
  // notice.
  ASSERT_EQ(stored.Names().size(), SettingKeys().size());
  for (const SettingKey& key : SettingKeys()) EXPECT_EQ(stored.ReadValue(key.Key), key.Default) << key.Key;
  EXPECT_EQ(options.Files, std::vector<std::string>{"movie.avi"});
  EXPECT_FALSE(options.Plan || options.Json || options.Quiet || options.Open);
  // The captions of the desktop program's first run: bold Trebuchet MS, 10 points.
  EXPECT_EQ(options.Font.Family, "Trebuchet MS");
  EXPECT_EQ(options.Font.Size, 10);
  EXPECT_TRUE(options.Font.Bold);
  EXPECT_FALSE(Parse({"--no-bold"}).Font.Bold);
}

// Frames take each movie's shown size unless a size is given, by any option.
TEST(CommandLine, MovieSizeUnlessASizeIsGiven) {
  // The last option to name a size is not what counts: --size movie wins over a FrameWidth given
  // with --set. Key names match in any case, so frameheight=240 counts as a size too, while
  // ThumbSize concerns thumbnails and leaves the movie's size in use.
  const struct {
    std::vector<std::string> args;
    bool movie_size;
  } cases[] = {
      {{}, true},
      {{"--size", "movie"}, true},
      {{"--size", "320x240"}, false},
      {{"--set", "FrameWidth=320"}, false},
      {{"--set", "frameheight=240"}, false},
      {{"--set", "FrameWidth=640", "--size", "movie"}, true},
      {{"--set", "ThumbSize=30"}, true},
  };
  for (const auto& c : cases) {
    // The failure text reads the first two arguments, so a row must be empty or hold at least two.
    EXPECT_EQ(Parse(c.args).MovieSize, c.movie_size) << (c.args.empty() ? "no options" : c.args[0] + " " + c.args[1]);
  }
}

TEST(CommandLine, FriendlyOptionsSetTheirKeys) {
  // Only the keys listed in a row are compared; one option may set several.
  struct Case {
    std::vector<std::string> args;
    std::map<std::string, std::string> expected;
  };
  // A count without a unit means percent, so 7 and 5% both store unit 0. Words and the x between
  // two sizes are accepted in either case. Colours are given as red, green, blue but stored as $
  // with blue first: 102030 becomes $302010. --set splits at the first equals sign, so
  // Watermark=a=b keeps a=b, and a line feed in the description is stored as carriage return and
  // line feed. --no-avoid clears the switch but leaves the stored length at 3.
  const std::vector<Case> cases = {
      {{"--output", "gallery"}, {{"Renderer", "2"}}},
      {{"--output", "FILES"}, {{"Renderer", "0"}}},
      {{"--every", "7"}, {{"IndexEveryCount", "7"}, {"IndexEveryUnit", "0"}}},
      {{"--every", "10s"}, {{"IndexEveryCount", "10"}, {"IndexEveryUnit", "1"}}},
      {{"--every", "3m"}, {{"IndexEveryCount", "3"}, {"IndexEveryUnit", "2"}}},
      {{"--every", "100f"}, {{"IndexEveryCount", "100"}, {"IndexEveryUnit", "3"}}},
      {{"--every", "1h"}, {{"IndexEveryCount", "1"}, {"IndexEveryUnit", "4"}}},
      {{"--every", "5%"}, {{"IndexEveryCount", "5"}, {"IndexEveryUnit", "0"}}},
      {{"--avoid", "10"}, {{"AvoidIndexingStartEnd", "1"}, {"Avoidance", "10"}}},
      {{"--no-avoid"}, {{"AvoidIndexingStartEnd", "0"}, {"Avoidance", "3"}}},
      {{"--random"}, {{"PickRandom", "1"}}},
      {{"--size", "640X360"}, {{"FrameWidth", "640"}, {"FrameHeight", "360"}}},
      {{"--type", "png"}, {{"FileType", "1"}}},
      {{"--quality", "poor"}, {{"OutputQuality", "4"}}},
      {{"--location", "temp"}, {{"IndexLocation", "3"}}},
      {{"--collage", "5x3"}, {{"Collage", "1"}, {"PicturesPerRow", "5"}, {"RowsPerPage", "3"}}},
      {{"--thumb", "25%"}, {{"ThumbnailSizeType", "0"}, {"ThumbSize", "25"}}},
      {{"--thumb", "200px"}, {{"ThumbnailSizeType", "1"}, {"ThumbWidth", "200"}}},
      {{"--resampler", "LANCZOS"}, {{"Resampler", "0"}}},
      {{"--resampler", "hermite"}, {{"Resampler", "12"}}},
      {{"--resampler", "linear"}, {{"Resampler", "2"}}},
      {{"--watermark", "Mine"}, {{"ActivateWatermark", "1"}, {"Watermark", "Mine"}}},
      {{"--watermark-position", "bottomright"}, {{"WatermarkPosition", "0"}}},
      {{"--watermark-position", "TopRight"}, {{"WatermarkPosition", "8"}}},
      {{"--counter", "frame"}, {{"FrameCounterWatermark", "2"}}},
      {{"--background", "102030"}, {{"PageBackColor", "$302010"}}},
      {{"--background", "#0000FF"}, {{"PageBackColor", "$FF0000"}}},
      {{"--description", "one\ntwo"}, {{"Description", "one\r\ntwo"}}},
      {{"--set", "renderer=0", "--set", "Watermark=a=b"}, {{"Renderer", "0"}, {"Watermark", "a=b"}}},
      // Friendly options take effect after --set.
      {{"--output", "html", "--set", "Renderer=2"}, {{"Renderer", "1"}}},
  };
  for (const Case& c : cases) {
    const CliOptions options = Parse(c.args);
    for (const auto& [key, text] : c.expected) EXPECT_EQ(options.Settings.Get(key), text) << c.args[0] << " " << key;
  }
}

TEST(CommandLine, FontAndFlags) {
  // FF8000 has red FF, green 80 and blue 00; with red in the lowest byte that makes 0x000080FF.
  const CliOptions options = Parse({"--font", "DejaVu Serif", "--font-size", "24", "--bold", "--color", "FF8000",
                                    "--size", "movie", "--plan", "--json", "--quiet", "--open"});
  EXPECT_EQ(options.Font.Family, "DejaVu Serif");
  EXPECT_EQ(options.Font.Size, 24);
  EXPECT_TRUE(options.Font.Bold);
  EXPECT_EQ(options.Font.Color, 0x000080FFu);  // Windows layout: blue, green, red
  EXPECT_TRUE(options.MovieSize && options.Plan && options.Json && options.Quiet && options.Open);
  // --size movie sets a flag and leaves an ordinary width in the key, so code that reads
  // FrameWidth alone would miss the choice.
  EXPECT_EQ(options.Settings.Get("FrameWidth"), "320");
}

TEST(CommandLine, DirSelectsTheCustomLocation) {
  // A folder that does not exist yet is accepted: the run makes it.
  for (const auto& folder : {std::filesystem::temp_directory_path(), std::filesystem::path("/no/such/folder")}) {
    // The folder itself is kept beside the settings, in CustomFolder; the key only records that
    // the custom location is chosen. A path that exists but is no folder is refused, as the table
    // of bad values shows.
    const CliOptions options = Parse({"--dir", folder.string()});
    EXPECT_EQ(options.Settings.Get("IndexLocation"), "5");
    EXPECT_EQ(options.CustomFolder, folder);
  }
}

TEST(CommandLine, EveryOptionTakesOnlyItsOwnValuesWhereverTheFilesStand) {
  // Each order must give the same three files, in the order typed, and Renderer 2, because
  // --output gallery overrides the --set value even where it is typed first. The name with a space
  // stays one argument.
  const std::vector<std::vector<std::string>> orders = {
      {"--set", "Renderer=0", "--output", "gallery", "a.avi", "b c.avi", "d.mpg"},
      {"a.avi", "--set", "Renderer=0", "b c.avi", "--output", "gallery", "d.mpg"},
      {"a.avi", "b c.avi", "d.mpg", "--set", "Renderer=0", "--output", "gallery"},
      {"--set", "Renderer=0", "a.avi", "b c.avi", "--set", "Avoidance=9", "d.mpg", "--output", "gallery"},
  };
  for (const auto& args : orders) {
    std::ostringstream out;
    const auto options = ParseCommandLine(args, out);
    ASSERT_TRUE(options.has_value());
    EXPECT_EQ(options->Files, (std::vector<std::string>{"a.avi", "b c.avi", "d.mpg"})) << args[0];
    EXPECT_EQ(options->Settings.Get("Renderer"), "2") << args[0];
  }
  std::ostringstream out;
  // --set may be repeated, and each takes one value only. If it took more, a.avi and b.avi would
  // be read as settings instead of files.
  const auto two_sets = ParseCommandLine({"--set", "Renderer=0", "a.avi", "b.avi", "--set", "Avoidance=9"}, out);
  ASSERT_TRUE(two_sets.has_value());
  EXPECT_EQ(two_sets->Settings.Get("Renderer"), "0");
  EXPECT_EQ(two_sets->Settings.Get("Avoidance"), "9");
}

// --sheet takes the contact sheet's texts after --settings; --set and the
// other options change them; the frames keep the movie's own size.
TEST(CommandLine, SheetTakesTheContactSheetTable) {
  const CliOptions sheet = Parse({"--sheet"});
  // Compares with the table itself, so a changed contact-sheet text needs no change here.
  for (const auto& [id, text] : ContactSheetSettings()) EXPECT_EQ(sheet.Settings.Get(KeyOf(id).Key), text) << KeyOf(id).Key;
  EXPECT_EQ(sheet.Settings.Get("CollageTimes"), "1");
  EXPECT_TRUE(sheet.MovieSize);
  // Options typed with --sheet replace only the keys they name: the count becomes 2 and the rows
  // 3, while the header switch keeps the sheet's value of 1.
  const CliOptions changed = Parse({"--sheet", "--set", "PicturesPerRow=5", "--collage", "5x3", "--every", "2"});
  EXPECT_EQ(changed.Settings.Get("PicturesPerRow"), "5");
  EXPECT_EQ(changed.Settings.Get("RowsPerPage"), "3");
  EXPECT_EQ(changed.Settings.Get("IndexEveryCount"), "2");
  EXPECT_EQ(changed.Settings.Get("CollageHeader"), "1");
  // The capture times can also be asked for without --sheet, provided the output is a collage
  // written as files.
  EXPECT_EQ(Parse({"--output", "files", "--collage", "4x4", "--times"}).Settings.Get("CollageTimes"), "1");
}

TEST(CommandLine, ListOptionsOfferEveryOfferedItemOfTheirKey) {
  // Goes through each list option and each word it offers, and checks that the word stores the
  // position of its item.
  for (const ListOption& list : kListOptions) {
    std::size_t offered = 0;
    // An item whose text starts with a semicolon is in the key's list but is not offered as a
    // word.
    for (std::string_view item : KeyOf(list.Id).Items) offered += item.starts_with(';') ? 0 : 1;
    EXPECT_EQ(OfferedItems(list).size(), offered) << list.Option;
    for (const OfferedItem& item : OfferedItems(list)) {
      // Position counts through the full list, withheld items included. Items must therefore keep
      // their places: taking one out, instead of marking it, would shift the stored numbers of
      // those after it.
      EXPECT_FALSE(KeyOf(list.Id).Items[static_cast<std::size_t>(item.Position)].starts_with(';')) << item.Word;
      std::ostringstream out;
      const auto options = ParseCommandLine({std::string(list.Option), item.Word, "m.avi"}, out);
      ASSERT_TRUE(options.has_value());
      EXPECT_EQ(options->Settings.Get(KeyOf(list.Id).Key), std::to_string(item.Position)) << list.Option << " " << item.Word;
    }
  }
  // The place of each letter is the stored unit: % is 0, s is 1, m is 2, f is 3 and h is 4.
  EXPECT_EQ(UnitLetters(), "%smfh");
  // Stored values keep their meaning: the web thumbnail track follows the forms no longer offered.
  std::ostringstream out;
  EXPECT_EQ(ParseCommandLine({"--output", "webvtt", "m.avi"}, out)->Settings.Get("Renderer"), "7");
}

// Each refused line must name the option or key at fault and say what would be accepted.
TEST(CommandLine, BadOptionsAndValuesAreNamed) {
  // The text is searched for within the message, so a row may give only the part that matters. A
  // known unit is taken off before the range check, hence 101 for 101s, while 2x is reported
  // whole. Thumbnail sizes are checked together with the frame size: 1% of 50 pixels is half a
  // pixel, and 100x100 is the first square to give a whole one. For 5000x1 a larger frame does not
  // help, because the thumbnail's width is fixed at 1 pixel.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--every", "0", "m.avi"}, "--every: 0 is not within 1 to 100"},
      {{"--every", "101s", "m.avi"}, "--every: 101 is not within 1 to 100"},
      {{"--every", "2x", "m.avi"}, "--every: '2x' is not a whole number"},
      {{"--avoid", "12.5", "m.avi"}, "--avoid: '12.5' is not a whole number"},
      {{"--avoid", "0", "m.avi"}, "--avoid: 0 is not within 1 to 100"},
      {{"--size", "5001x10", "m.avi"}, "--size: 5001 is not within 1 to 5000"},
      {{"--size", "640", "m.avi"}, "--size: expected AxB, found '640'"},
      {{"--collage", "33x2", "m.avi"}, "--collage: 33 is not within 1 to 32"},
      {{"--thumb", "101%", "m.avi"}, "--thumb: 101 is not within 1 to 100"},
      {{"--thumb", "1001px", "m.avi"}, "--thumb: 1001 is not within 1 to 1000"},
      {{"--thumb", "50", "m.avi"}, "--thumb: expected N% or Npx, found '50'"},
      {{"--output", "pdf", "m.avi"}, "--output: 'pdf' is not one of files, html, gallery"},
      {{"--resampler", "nearest", "m.avi"}, "--resampler: 'nearest' is not one of Lanczos, Box"},
      {{"--color", "red", "m.avi"}, "--color: expected RRGGBB, found 'red'"},
      {{"--dir", "/etc/passwd", "m.avi"}, "--dir: '/etc/passwd' is not a folder"},
      {{"--set", "Colour=1", "m.avi"}, "--set: 'Colour' is not a setting key (kesta-cli --list-keys lists them)"},
      {{"--set", "FrameWidth=0", "m.avi"}, "--set: FrameWidth='0': FrameWidth takes a whole number from 1 to 5000"},
      // Every key is checked against what it takes before any work.
      {{"--set", "FileType=7", "m.avi"}, "--set: FileType='7': FileType takes 0 JPEG (Fast), 1 PNG, 2 GIF"},
      {{"--set", "Renderer=9", "m.avi"}, "Renderer='9': Renderer takes 0 File Sequence, 1 HTML Index Page, 2 Web Gallery, 3 Web Gallery with Direct Links"},
      {{"--set", "Resampler=99", "m.avi"}, "Resampler='99': Resampler takes 0 Lanczos, 1 Box (Fastest), 2 Linear (Fast)"},
      {{"--set", "IndexEveryUnit=-1", "m.avi"}, "IndexEveryUnit='-1': IndexEveryUnit takes 0 Percent, 1 Second"},
      {{"--set", "Collage=abc", "m.avi"}, "--set: Collage='abc': Collage takes 0 or 1"},
      {{"--set", "PageBackColor=white", "m.avi"}, "PageBackColor='white': PageBackColor takes $ and 6 hexadecimal digits"},
      // An empty value where none makes sense; "--name=" never takes the next argument.
      {{"--dir=", "m.avi"}, "--dir: needs a value, found an empty one"},
      {{"--every=", "m.avi"}, "--every: needs a value, found an empty one"},
      {{"--font=", "m.avi"}, "--font: needs a value, found an empty one"},
      {{"--size", "", "m.avi"}, "--size: needs a value, found an empty one"},
      // Thumbnails smaller than a pixel cannot be written: the smallest size of the same shape that works.
      {{"--size", "1x1", "m.avi"}, "frames of 1x1 give thumbnails of 0x0 pixels, too small for an image file; the smallest frame size of this shape that works is 2x2"},
      {{"--size", "1x3", "m.avi"}, "the smallest frame size of this shape that works is 3x9"},
      {{"--size", "50x50", "--thumb", "1%", "--type", "png", "m.avi"}, "that works is 100x100"},
      {{"--size", "1x1", "--output", "files", "--collage", "2x2", "m.avi"}, "that works is 2x2"},
      {{"--size", "5000x1", "--thumb", "1px", "m.avi"}, "no frame size of this shape works; choose larger thumbnails"},
      {{"--set", "Renderer", "m.avi"}, "--set: expected KEY=VALUE, found 'Renderer'"},
      // The facts header acts above contact-sheet pages only.
      {{"--header", "m.avi"}, "--header: the movie facts go above contact-sheet pages only"},
      {{"--header", "--output", "html", "--collage", "4x2", "m.avi"}, "--header: the movie facts go above"},
      {{"--header", "--output", "webvtt", "--collage", "4x2", "m.avi"}, "--header: the movie facts go above"},
      {{"--header", "--output", "gallery", "m.avi"}, "--header: the movie facts go above"},
      {{"--header", "--output", "files", "m.avi"}, "use it with --output files --collage COLSxROWS"},
      {{"--times", "m.avi"}, "--times: the capture times go under the pictures of contact-sheet pages only"},
      {{"--sheet", "--output", "html", "m.avi"}, "--output excludes --sheet"},
      {{"--frobnicate", "m.avi"}, "--frobnicate"},
      {{"--font-size", "0", "m.avi"}, "--font-size: 0 is not within 1 to 500"},
      {{"--font-size", "x", "m.avi"}, "--font-size: 'x' is not a whole number"},
      // Plain sentences instead of the parser's wording.
      {{"--every", "1", "--every", "2", "m.avi"}, "--every: give it once"},
      {{"m.avi", "--output"}, "--output: needs a value"},
      {{"--avoid", "5", "--no-avoid", "m.avi"}, "excludes --no-avoid"},
      {{"--plan"}, "FILE is required"},
  };
  for (const auto& [args, message] : cases) {
    // The arguments are parsed again for the failure text, so the output shows the message really
    // given.
    EXPECT_NE(UsageMessage(args).find(message), std::string::npos) << args[0] << ": " << UsageMessage(args);
  }
}

// These three options print their answer to the stream and return no options, which tells the
// caller that there is nothing to run. They need no file name, unlike --plan, which is refused
// without one.
TEST(CommandLine, HelpAndVersionAnswerWithoutOptions) {
  std::ostringstream out;
  EXPECT_FALSE(ParseCommandLine({"--version"}, out).has_value());
  EXPECT_EQ(out.str(), "1.0.0.9\n");
  std::ostringstream help;
  EXPECT_FALSE(ParseCommandLine({"--help"}, help).has_value());
  // Defaults and ranges from the key table, the exit statuses and where the keys are listed.
  for (const char* text : {"--every", "(1 to 100, default 2)", "default 'Made with Kesta'", "0 every file indexed",
                           "143 SIGTERM", "kesta-cli --list-keys"}) {
    EXPECT_NE(help.str().find(text), std::string::npos) << text;
  }
  std::ostringstream keys;
  EXPECT_FALSE(ParseCommandLine({"--list-keys"}, keys).has_value());
  // The line break before the name and the colon after it make the match a whole key: Watermark is
  // not found inside ActivateWatermark. They also require each key to start its own line.
  for (const SettingKey& key : SettingKeys()) EXPECT_NE(keys.str().find("\n" + std::string(key.Key) + ": "), std::string::npos) << key.Key;
  // New image types follow the first three.
  EXPECT_NE(keys.str().find("FileType: image file type\n  takes 0 JPEG (Fast), 1 PNG, 2 GIF"), std::string::npos)
      << keys.str();
}

// An empty text is a real value for the watermark and the description, whereas --dir, --every,
// --font and --size refuse it.
TEST(CommandLine, AnEmptyValueIsEmptyAndNeverAFileName) {
  struct Case {
    std::vector<std::string> args;
    std::string key;
  };
  // Covers the form with an equals sign, before and between the files, and an empty argument of
  // its own. If the option took the next argument instead, a file would be missing from the list.
  const std::vector<Case> cases = {
      {{"--watermark=", "a.avi", "b.avi"}, "Watermark"},
      {{"a.avi", "--description=", "b.avi"}, "Description"},
      {{"--watermark", "", "a.avi", "b.avi"}, "Watermark"},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    const auto options = ParseCommandLine(c.args, out);
    ASSERT_TRUE(options.has_value()) << c.args[0];
    EXPECT_EQ(options->Files, (std::vector<std::string>{"a.avi", "b.avi"})) << c.args[0];
    EXPECT_EQ(options->Settings.Get(c.key), "") << c.args[0];
  }
}

// Gives each test a scratch folder and a way to put settings files in it. The test framework
// builds a new fixture for each test, so the file count starts again from 0.
class SettingsFileTest : public ::testing::Test {
protected:
  std::filesystem::path Write(const std::string& content) {
    // The count goes up first, so the files are settings1.txt, settings2.txt and so on, and a
    // later call in the same test does not overwrite an earlier file.
    const auto path = folder_ / ("settings" + std::to_string(++count_) + ".txt");
    // Binary mode writes the line ends exactly as the test gives them. The stream is a temporary
    // that closes at the end of this statement, so the content is in the file before the path is
    // returned.
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  ScratchFolder folder_;
  int count_ = 0;
};

TEST_F(SettingsFileTest, ReadsKeysCommentsAndBlankLines) {
  // Mixes both kinds of line end. Spaces around the key and the value are dropped, but the two
  // inside "two  words" stay, and Description= stores an empty text instead of being skipped.
  const auto file = Write("# exported\r\n\r\n  renderer = 0\r\nWatermark= two  words \r\nDescription=\nAvoidance=9\n");
  const CliOptions options = Parse({"--settings", file.string(), "--set", "Avoidance=12"});
  EXPECT_EQ(options.Settings.Get("Renderer"), "0");
  EXPECT_EQ(options.Settings.Get("Watermark"), "two  words");
  EXPECT_EQ(options.Settings.Get("Description"), "");
  EXPECT_EQ(options.Settings.Get("Avoidance"), "12");  // --set comes after the file
}

TEST_F(SettingsFileTest, ErrorsNameTheLine) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Renderer=1\nno equals sign\n", ":2: expected KEY=VALUE, found 'no equals sign'"},
      {"# c\nColor=5\n", ":2: 'Color' is not a setting key"},
      {"=5\n", ":1: '' is not a setting key"},
      {"\n\nThumbWidth=abc\n", ":3: ThumbWidth='abc': ThumbWidth takes a whole number from 1 to 1000"},
      {"IndexEveryCount=0\n", ":1: IndexEveryCount='0': IndexEveryCount takes a whole number from 1 to 100"},
  };
  for (const auto& [content, message] : cases) {
    const auto file = Write(content);
    const std::string error = UsageMessage({"--settings", file.string(), "m.avi"});
    // The path and the line number must stand together, as in settings1.txt:2:, so the message
    // points to the place to edit.
    EXPECT_NE(error.find(file.string() + message), std::string::npos) << error;
  }
  EXPECT_NE(UsageMessage({"--settings", "/no/such/file", "m.avi"}).find("--settings: '/no/such/file' does not exist"),
            std::string::npos);
  // A folder exists but cannot be read as settings, so it gets a different message from a missing
  // path.
  EXPECT_NE(UsageMessage({"--settings", folder_.Path().string(), "m.avi"}).find("is not a file"), std::string::npos);
}

// The mark stands directly before the first key. If it were not skipped, it would become part of
// that name and FrameWidth would be refused as an unknown key.
TEST_F(SettingsFileTest, AByteOrderMarkIsSkipped) {
  // The literal is split because a hexadecimal escape takes as many digits as follow it: joined
  // up, the F of FrameWidth would be read as part of \xBF.
  const auto file = Write("\xEF\xBB\xBF" "FrameWidth=200\r\nFrameHeight=100\r\n");
  const CliOptions options = Parse({"--settings", file.string()});
  EXPECT_EQ(options.Settings.Get("FrameWidth"), "200");
  EXPECT_EQ(options.Settings.Get("FrameHeight"), "100");
}

}  // namespace
}  // namespace kesta
