/*
 * Turns the arguments of kesta-cli into CliOptions. CLI11 fills plain options directly and the
 * rest as raw texts in RawOptions; once parsing is over, the Apply functions check those texts and
 * store them under setting keys, so a friendly option and --set end in the same SettingTexts.
 * ParseCommandLine runs the steps in a fixed order, with the settings file first and the friendly
 * options after --set, and makes the checks that depend on several settings last. What the user
 * got wrong is thrown as UsageError with the option's name; nullopt means the answer is already on
 * Out.
 */
#include "cli/CommandLine.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <ostream>

#include "cli/CompletionWords.h"
#include "cli/KeyList.h"
#include "cli/ListOptions.h"
#include "cli/SettingsFile.h"
#include "cli/ThumbnailCheck.h"
#include "cli/UsageError.h"
#include "core/CaptureSchedule.h"
#include "core/ContactSheet.h"
#include "core/Convert.h"
#include "core/Error.h"
#include "core/Format.h"
#include "core/Globals.h"
#include "core/SettingKeys.h"
#include "core/SettingReaders.h"
#include "core/TextCompare.h"
#include "core/Version.h"
#include "media/Confinement.h"
#include "render/RendererSettings.h"

namespace kesta {
namespace {

// The version; on a kernel that cannot confine the decoders, a second line says so.
std::string VersionText() {
  const std::string gaps = ConfinementGaps();
  return std::string(kVersionText) + (gaps.empty() ? "" : "\nwarning: " + gaps);
}

// The texts of the options that only take effect once the parser has finished.
struct RawOptions {
  std::string settings_file;
  std::vector<std::string> sets;
  std::array<std::string, kListOptions.size()> lists;  // the names given to the list options
  std::string every, avoid, size, dir, collage, thumb;
  std::string watermark, font, color, background;
  std::string description;
  std::string font_size;
  bool no_avoid = false, random = false, bold = false, no_bold = false, skip_blank = false, header = false,
       quick = false, leave_out_blank = false, sheet = false, times = false;
};

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

std::string Decimal(std::int32_t value) { return std::to_string(value); }

// The caption font is not among the setting keys used here, so its limits stand in this file and
// serve both the check and the help.
constexpr IntRange kFontSizes{1, 500};

// A whole number for Option within Range.
std::int32_t OptionNumber(std::string_view option, std::string_view text, const IntRange& range) {
  // Text that is no number and a number out of range get different messages. The Error of StrToInt
  // is turned into a UsageError so that the message names the option.
  std::int32_t number = 0;
  try {
    number = StrToInt(text);
  } catch (const Error&) {
    throw UsageError(FormatText("%s: %s is not a whole number", {option, Quoted(text)}));
  }
  if (number < range.Min || number > range.Max) {
    throw UsageError(FormatText("%s: %d is not within %d to %d", {option, number, range.Min, range.Max}));
  }
  return number;
}

// A whole number for Option within the limits of Id's edit field.
std::int32_t NumberFor(std::string_view option, std::string_view text, SettingId id) {
  // For keys that have a Range only. The limits come from the key itself, so an option accepts
  // just what its help states through LimitsHelp.
  return OptionNumber(option, text, *KeyOf(id).Range);
}

// Splits "AxB" (either letter case of x) into its two parts.
std::pair<std::string_view, std::string_view> SplitPair(std::string_view option, std::string_view text) {
  // Only the first x splits and the halves are not checked here: "4x5" gives "4" and "5", while
  // "4x" gives an empty second half, left to NumberFor to judge.
  const auto x = text.find_first_of("xX");
  if (x == std::string_view::npos) throw UsageError(FormatText("%s: expected AxB, found %s", {option, Quoted(text)}));
  return {text.substr(0, x), text.substr(x + 1)};
}

// Position of the offered item whose word is Name (any letter case); the item's
// own first word is taken too ("BotomRight").
std::int32_t ItemFor(const ListOption& list, std::string_view name) {
  // Collects the choices while it searches, so the message for an unknown name lists every offered
  // item. The result is the item's position in the key's own Items, which may differ from its
  // place among the offered ones.
  const auto items = KeyOf(list.Id).Items;
  std::string choices;
  for (const OfferedItem& offered : OfferedItems(list)) {
    const std::string_view item = items[static_cast<std::size_t>(offered.Position)];
    const std::string_view first_word = item.substr(0, item.find(' '));
    if (SameText(offered.Word, name) || SameText(first_word, name)) return offered.Position;
    choices += (choices.empty() ? "" : ", ") + (list.Words ? offered.Word : std::string(first_word));
  }
  throw UsageError(FormatText("%s: %s is not one of %s", {list.Option, Quoted(name), choices}));
}

void SetItem(const CLI::App& app, const RawOptions& raw, const ListOption& list, SettingTexts& texts) {
  // The index is the distance from the start of kListOptions, so List must be a reference to an
  // element of that table; a copy would give a meaningless distance.
  const std::string& name = raw.lists[static_cast<std::size_t>(&list - kListOptions.data())];
  // Nothing is stored for an option that was not given, which leaves a text from --settings or
  // --set in place.
  if (app.count(std::string(list.Option)) > 0) {
    texts.Set(KeyOf(list.Id).Key, Decimal(ItemFor(list, name)), list.Option);
  }
}

// "RRGGBB" or "#RRGGBB" as a colour value in the 0x00BBGGRR layout.
std::uint32_t ColourFor(std::string_view option, std::string_view text) {
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '#') digits.remove_prefix(1);
  // Checked digit by digit because stoul would also take a sign, leading blanks or "0x", and would
  // stop silently at the first wrong character.
  const bool hex = digits.size() == 6 && std::all_of(digits.begin(), digits.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  });
  if (!hex) throw UsageError(FormatText("%s: expected RRGGBB, found %s", {option, Quoted(text)}));
  const auto rgb = static_cast<std::uint32_t>(std::stoul(std::string(digits), nullptr, 16));
  // Swaps the outer bytes and keeps the middle one: "#112233" is read as 0x112233 and becomes
  // 0x332211.
  return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | (rgb >> 16);
}


// Lines separated by CR LF, as the description memo stores them.
std::string WithCrLf(std::string_view text) {
  std::string result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A line feed that already follows a carriage return gets no second one, so "a\nb" becomes
    // "a\r\nb" and text with CR LF stays as it is.
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) result += '\r';
    result += text[i];
  }
  return result;
}

void ApplySets(const RawOptions& raw, SettingTexts& texts) {
  for (const std::string& assignment : raw.sets) {
    // Splits at the first '=', so a value may hold more of them: "Watermark=a=b" sets Watermark to
    // "a=b". "Watermark=" is accepted and sets an empty text.
    const auto equals = assignment.find('=');
    if (equals == std::string::npos) throw UsageError("--set: expected KEY=VALUE, found " + Quoted(assignment));
    texts.Set(std::string_view(assignment).substr(0, equals), std::string_view(assignment).substr(equals + 1),
              "--set");
  }
}

void ApplyEvery(std::string_view every, SettingTexts& texts) {
  const std::string letters = UnitLetters();
  std::string_view count = every;
  // The stored unit is the letter's position in UnitLetters(). A count with no letter after it is
  // a percentage.
  std::int32_t unit = kUnitPercent;
  if (!count.empty() && letters.find(count.back()) != std::string::npos) {
    unit = static_cast<std::int32_t>(letters.find(count.back()));
    count.remove_suffix(1);
  }
  // The number has the same limits whatever the unit. Both keys are written together, so a unit
  // from --settings or --set cannot be left beside a new count.
  texts.Set("IndexEveryCount", Decimal(NumberFor("--every", count, SettingId::IndexEveryCount)), "--every");
  texts.Set("IndexEveryUnit", Decimal(unit), "--every");
}

void ApplyThumb(std::string_view thumb, SettingTexts& texts) {
  // The suffix decides which of two size keys is set, and ThumbnailSizeType says which one counts:
  // "25%" stores type 0 and ThumbSize 25, "160px" stores type 1 and ThumbWidth 160. The suffix is
  // required, since a bare number could mean either.
  if (thumb.ends_with('%')) {
    texts.Set("ThumbnailSizeType", "0", "--thumb");
    texts.Set("ThumbSize", Decimal(NumberFor("--thumb", thumb.substr(0, thumb.size() - 1), SettingId::ThumbSize)), "--thumb");
  } else if (thumb.ends_with("px")) {
    texts.Set("ThumbnailSizeType", "1", "--thumb");
    texts.Set("ThumbWidth", Decimal(NumberFor("--thumb", thumb.substr(0, thumb.size() - 2), SettingId::ThumbWidth)), "--thumb");
  } else {
    throw UsageError("--thumb: expected N% or Npx, found " + Quoted(thumb));
  }
}

void ApplyFriendlyOptions(const CLI::App& app, const RawOptions& raw, CliOptions& options) {
  // Stores the friendly options that were given, each under its own name for messages. Has to run
  // after the settings file and --set have been read, because the choice of the frame size below
  // asks which keys were given at all.
  SettingTexts& texts = options.Settings;
  const auto given = [&app](const char* name) { return app.count(name) > 0; };
  for (const ListOption& list : kListOptions) SetItem(app, raw, list, texts);
  if (given("--every")) ApplyEvery(raw.every, texts);
  if (given("--avoid")) {
    texts.Set("Avoidance", Decimal(NumberFor("--avoid", raw.avoid, SettingId::Avoidance)), "--avoid");
    // A percentage alone would do nothing while the switch is off, so --avoid turns it on too. The
    // parser refuses --avoid together with --no-avoid, so the next line cannot undo this.
    texts.Set("AvoidIndexingStartEnd", "1", "--avoid");
  }
  if (raw.no_avoid) texts.Set("AvoidIndexingStartEnd", "0", "--no-avoid");
  // These flags can only turn a setting on. Left out, they keep what --settings or --set asked
  // for.
  if (raw.random) texts.Set("PickRandom", "1", "--random");
  if (raw.skip_blank) texts.Set("SkipBlankFrames", "1", "--skip-blank");
  if (raw.leave_out_blank) texts.Set("LeaveOutBlankFrames", "1", "--leave-out-blank");
  if (raw.header) texts.Set("CollageHeader", "1", "--header");
  if (raw.times) texts.Set("CollageTimes", "1", "--times");
  if (raw.quick) texts.Set("QuickLook", "1", "--quick");
  // "movie" is taken in any letter case and has to be ruled out before SplitPair, which would find
  // no x in it.
  const bool movie_size_asked = given("--size") && SameText(raw.size, "movie");
  if (given("--size") && !movie_size_asked) {
    const auto [width, height] = SplitPair("--size", raw.size);
    texts.Set("FrameWidth", Decimal(NumberFor("--size", width, SettingId::FrameWidth)), "--size");
    texts.Set("FrameHeight", Decimal(NumberFor("--size", height, SettingId::FrameHeight)), "--size");
  }
  // Frames get the movie's own size unless a width or a height was given, by --size or by key. One
  // key is enough: --set FrameWidth=320 alone makes this false. An explicit --size movie wins over
  // sizes from --settings and --set.
  options.MovieSize = movie_size_asked || !(texts.Given("FrameWidth") || texts.Given("FrameHeight"));
  if (given("--dir")) {
    // A missing folder is made, with its parents, when the first movie is written.
    std::error_code error;
    const auto status = std::filesystem::status(raw.dir, error);
    // Only a path that exists as something else is refused. A failed status query leaves error set
    // and does not throw; a path that cannot be looked at is then not refused here.
    if (std::filesystem::exists(status) && !std::filesystem::is_directory(status)) {
      throw UsageError("--dir: " + Quoted(raw.dir) + " is not a folder");
    }
    options.CustomFolder = raw.dir;
    // The folder itself goes to CustomFolder; this stored position makes the index location follow
    // it. The parser refuses --dir beside the list option for the location, which would set the
    // same key.
    texts.Set("IndexLocation", "5", "--dir");
  }
  if (given("--collage")) {
    // Columns come first: "4x5" means four pictures per row and five rows per page. The Collage
    // switch is set as well, since the two numbers alone do not turn pages on.
    const auto [columns, rows] = SplitPair("--collage", raw.collage);
    texts.Set("PicturesPerRow", Decimal(NumberFor("--collage", columns, SettingId::PicturesPerRow)), "--collage");
    texts.Set("RowsPerPage", Decimal(NumberFor("--collage", rows, SettingId::RowsPerPage)), "--collage");
    texts.Set("Collage", "1", "--collage");
  }
  if (given("--thumb")) ApplyThumb(raw.thumb, texts);
  if (given("--watermark")) {
    texts.Set("Watermark", raw.watermark, "--watermark");
    // Giving a text also activates the watermark, even when the text is empty.
    texts.Set("ActivateWatermark", "1", "--watermark");
  }
  if (given("--background")) {
    // The stored form is '$' and six hex digits in the order blue, green, red. "%6x" pads with
    // blanks, which become zeros: "100000" gives 0x10, then "    10", then "$000010".
    texts.Set("PageBackColor", "$" + SpacesToZeros(FormatText("%6x", {ColourFor("--background", raw.background)})),
              "--background");
  }
  if (given("--description")) texts.Set("Description", WithCrLf(raw.description), "--description");

  // The font goes into options.Font and not into the setting texts. A part that is not asked for
  // keeps the value it had.
  if (given("--font")) options.Font.Family = raw.font;
  if (given("--font-size")) options.Font.Size = OptionNumber("--font-size", raw.font_size, kFontSizes);
  if (raw.bold) options.Font.Bold = true;
  if (raw.no_bold) options.Font.Bold = false;
  if (given("--color")) options.Font.Color = ColourFor("--color", raw.color);
}

// " (A to B, default D)" of a numeric key, for the help.
std::string LimitsHelp(SettingId id, std::string_view unit = "") {
  // For numeric keys only, since it reads Range. Limits and default come from the key, so the help
  // follows when a key changes. The unit is put after both the upper limit and the default.
  const SettingKey& key = KeyOf(id);
  return FormatText(" (%d to %d%s, default %s%s)", {key.Range->Min, key.Range->Max, unit, key.Default, unit});
}

// These numbers repeat ExitStatus in words and have to change with it. The last three are 128 plus
// the signal's number: 2 for Ctrl+C, 15 for SIGTERM and 1 for SIGHUP.
constexpr const char* kHelpFooter =
    "Setting keys: kesta-cli --list-keys lists every key of --set and --settings with its values and default.\n"
    "Exit status: 0 every file indexed (some perhaps with a warning), 1 a file failed (the others were indexed),\n"
    "2 a bad option or value (nothing was done), 3 the task failed (a report line or a record could not be\n"
    "written, the list changed), 130 Ctrl+C, 143 SIGTERM, 129 SIGHUP (stopped after the current frame).";

CLI::Option* AddListOption(CLI::App& app, RawOptions& raw, std::size_t i) {
  // The same index picks the table's entry and the place for its text, and SetItem reads it back
  // from that place.
  const ListOption& list = kListOptions[i];
  return app.add_option(std::string(list.Option), raw.lists[i], ListHelp(list))->type_name(std::string(list.TypeName));
}

// Defines every option and ties it to a field of raw or options. CLI11 keeps references to these
// fields and writes them during the parse, so both objects must outlive it. Options read as text
// into raw get their checks later, in ApplyFriendlyOptions.
void DefineOptions(CLI::App& app, RawOptions& raw, CliOptions& options, std::ostream& out) {
  app.set_version_flag("--version", VersionText());
  app.footer(kHelpFooter);
  app.add_flag_callback(
      "--list-keys",
      [&out] {
        // Success is thrown to leave the parse once the answer is written; ParseCommandLine
        // catches it and returns nullopt, so no FILE is asked for.
        out << KeyListText();
        throw CLI::Success();
      },
      "List the setting keys with their values and defaults");
  // Hidden: what the bash completion offers, read from the options defined here.
  app.add_flag_callback("--completion-words",
                        [&app, &out] {
                          out << CompletionWords(app);
                          throw CLI::Success();
                        })
      ->group("");
  // Required unless --files-from names them; checked after parsing.
  app.add_option("FILE", options.Files, "Movie files to index, one after another (with --catalogue: folders of results)");

  app.add_flag("--plan", options.Plan, "Analyse and print each movie's facts and capture schedule; write nothing");
  app.add_flag("--json", options.Json, "Write a JSON report on standard output");
  app.add_flag("-q,--quiet", options.Quiet, "Show no progress");
  app.add_flag("--open", options.Open, "Open each result (folder, page or gallery file) when it is done");
  // The range is checked during the parse, so a bad number comes out as a ParseError and is worded
  // by PlainParseMessage.
  app.add_option("--jobs", options.Jobs, "Index up to N movies at a time; 0 means one per processor core (default 1)")
      ->type_name("N")
      ->check(CLI::Range(0, 256));
  AddMovieLimitOptions(app, options.Limits);

  DefineArchiveOptions(app, options.Archive);

  app.add_option("--settings", raw.settings_file, "Read KEY=VALUE lines of stored setting texts")->type_name("FILE");
  // One value per --set, so the files that follow stay files.
  app.add_option("--set", raw.sets, "Set one key's stored text (after --settings)")
      ->type_name("KEY=VALUE")
      ->allow_extra_args(false);

  // The numbers passed to AddListOption are positions in kListOptions, placed where the help
  // should show them. Every entry of the table must be added somewhere in this function: SetItem
  // asks for the count of each, and CLI11 throws for an option it does not know.
  CLI::Option* output = AddListOption(app, raw, 0);
  // excludes works both ways, so the two are refused together in whichever order they are given.
  app.add_flag("--sheet", raw.sheet,
               std::string(kContactSheetSummary) + "; the other options change it (after --settings and --set)")
      ->excludes(output);
  app.add_option("--every", raw.every, EveryHelp() + LimitsHelp(SettingId::IndexEveryCount))->type_name(EveryTypeName());
  auto* avoid = app.add_option("--avoid", raw.avoid, "Skip PERCENT of the movie at its start and its end" + LimitsHelp(SettingId::Avoidance, "%"))
                    ->type_name("PERCENT");
  app.add_flag("--no-avoid", raw.no_avoid, "Capture from the very start to the very end")->excludes(avoid);
  app.add_flag("--random", raw.random, "Shift each capture after the first by a random number of frames");
  app.add_flag("--skip-blank", raw.skip_blank,
               "Replace a nearly one-colour capture (black, white, a plain card) by the nearest frame that is not, "
               "less than half the way to the neighbouring captures");
  app.add_flag("--leave-out-blank", raw.leave_out_blank,
               "Leave out of the results the captures that stay nearly one-colour (after --skip-blank's search, "
               "when given)");
  app.add_flag("--quick", raw.quick,
               "Quick look: capture the keyframe nearest each capture's time and decode only that frame; "
               "exact for movies whose every frame is a keyframe");
  // Text rather than two numbers, because "movie" is a value too. The limits shown are those of
  // the FrameWidth and FrameHeight keys, which ApplyFriendlyOptions checks against.
  app.add_option("--size", raw.size,
                 FormatText("Frame size (%d to %d each), or 'movie' (the default) for each movie's own size as a "
                            "player shows it; a movie larger than the limit gets %sx%s",
                            {KeyOf(SettingId::FrameWidth).Range->Min, KeyOf(SettingId::FrameWidth).Range->Max,
                             KeyOf(SettingId::FrameWidth).Default, KeyOf(SettingId::FrameHeight).Default}))
      ->type_name("WxH|movie");
  AddListOption(app, raw, 1);
  AddListOption(app, raw, 2);
  CLI::Option* location = AddListOption(app, raw, 3);
  app.add_option("--dir", raw.dir, "Put the output folder into DIR")->type_name("DIR")->excludes(location);
  // Columns and rows have limits of their own, so the help states both, in the order in which the
  // value gives them.
  app.add_option("--collage", raw.collage, "Stack the frames in pages of COLS x ROWS (with --output files; with webvtt the tiles of each sprite)" +
                                              LimitsHelp(SettingId::PicturesPerRow) + " x" + LimitsHelp(SettingId::RowsPerPage))
      ->type_name("COLSxROWS");
  app.add_flag("--header", raw.header,
               "Print the movie's name, size, length, picture and sound facts above each contact-sheet page "
               "(--output files with --collage only)");
  app.add_flag("--times", raw.times,
               "Print each picture's capture time (hh:mm:ss) under it on contact-sheet pages "
               "(--output files with --collage only)");
  app.add_option("--thumb", raw.thumb, "Thumbnail size: percent of the frame width" +
                                              LimitsHelp(SettingId::ThumbSize, "%") + ", or pixels" +
                                              LimitsHelp(SettingId::ThumbWidth, "px"))->type_name("N%|Npx");
  AddListOption(app, raw, 4);
  app.add_option("--watermark", raw.watermark, "Stamp TEXT on every frame (default '" + std::string(KeyOf(SettingId::Watermark).Default) + "')")->type_name("TEXT");
  AddListOption(app, raw, 5);
  AddListOption(app, raw, 6);
  app.add_option("--font", raw.font, "Caption font family (default " + FirstRunCaptionFont().Family + ")")->type_name("FAMILY");
  app.add_option("--font-size", raw.font_size, FormatText("Caption font size (%d to %d, default %d)", {kFontSizes.Min, kFontSizes.Max, FirstRunCaptionFont().Size}))->type_name("POINTS");
  auto* bold = app.add_flag("--bold", raw.bold, "Bold captions (the default)");
  app.add_flag("--no-bold", raw.no_bold, "Regular captions")->excludes(bold);
  app.add_option("--color", raw.color, "Caption colour")->type_name("RRGGBB");
  app.add_option("--background", raw.background, "Collage page colour")->type_name("RRGGBB");
  app.add_option("--description", raw.description, "Text under the movie's name on the index page")->type_name("TEXT");
}

// CLI11's wording of a value given twice or missing, in plain sentences.
std::string PlainParseMessage(const std::string& message) {
  // Keeps the option's name with its colon and blank as the start of the new sentence; a message
  // without ": " gets no such start.
  const auto colon = message.find(": ");
  const std::string option = colon == std::string::npos ? "" : message.substr(0, colon + 2);
  if (message.find("At Most 1 required but received") != std::string::npos) return option + "give it once";
  // "--font: 1 required FAMILY missing" becomes "--font: needs a value". A message of another form
  // is passed on as CLI11 wrote it.
  if (message.find(" required ") != std::string::npos && message.ends_with(" missing")) return option + "needs a value";
  return message;
}

// "--name=" is the option with an empty value: it never takes the next argument,
// which stays a file. CLI11 reads "--name=" as a name still waiting for its value.
std::vector<std::string> WithEmptyValuesSplit(const std::vector<std::string>& args) {
  std::vector<std::string> result;
  for (const std::string& arg : args) {
    // Only an argument whose single '=' is its last character is split: "--font=" becomes "--font"
    // and an empty text. "--set=Watermark=" has an earlier '=' and stays whole, so its value
    // remains "Watermark=".
    if (arg.starts_with("--") && arg.size() > 3 && arg.back() == '=' && arg.find('=') == arg.size() - 1) {
      result.push_back(arg.substr(0, arg.size() - 1));
      result.emplace_back();
    } else {
      result.push_back(arg);
    }
  }
  return result;
}

// Only the texts may be empty; every other option needs something to work with.
// The facts header is drawn above contact-sheet pages only: with another form
// --header or --times would change nothing, so it is refused rather than ignored.
void RefuseWithoutPages(const SettingTexts& texts, std::string_view option, std::string_view what) {
  // Stores the texts into a TSettings used only here, so the test sees the values that result from
  // --settings, --set, the friendly options and the defaults, and not just whether --output or
  // --collage was typed.
  TSettings store;
  texts.Store(store);
  // Both are needed: the file sequence as the output form and the Collage switch on.
  if (ReadItem(store, SettingId::Renderer) == kRendererFileSequence && ReadFlag(store, SettingId::Collage)) return;
  throw UsageError(FormatText("%s: %s contact-sheet pages only: use it with --output files --collage COLSxROWS",
                              {option, what}));
}

void RefuseEmptyValues(const CLI::App& app) {
  for (const CLI::Option* option : app.get_options()) {
    const std::string name = option->get_name();
    if (option->get_expected_min() == 0 || name == "--watermark" || name == "--description" || name == "FILE") {
      continue;  // flags take no value; the texts may be empty
    }
    // An empty value can come from "--font=" or from an empty argument in quotes. Options that
    // were not given have no results, so they pass.
    for (const std::string& value : option->results()) {
      if (value.empty()) throw UsageError(name + ": needs a value, found an empty one");
    }
  }
}

}  // namespace

std::optional<CliOptions> ParseCommandLine(const std::vector<std::string>& args, std::ostream& out) {
  CliOptions options;
  RawOptions raw;
  CLI::App app{"Indexes movie files: frame images, contact-sheet pages, an HTML index page, a gallery description or a thumbnail track for web players.",
               "kesta-cli"};
  // raw and options are declared before app and stay in this scope until the parse and the later
  // reads are over, as the options refer to their fields.
  DefineOptions(app, raw, options, out);
  const std::vector<std::string> split = WithEmptyValuesSplit(args);
  std::vector<std::string> reversed(split.rbegin(), split.rend());  // CLI11 takes the arguments back to front
  try {
    // CallForHelp and CallForVersion derive from Success, and Success from ParseError, so the
    // handlers go from narrow to wide; a wide one placed first would catch the others' cases.
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    out << app.help();
    return std::nullopt;
  } catch (const CLI::CallForVersion&) {
    out << kVersionText << '\n';
    return std::nullopt;
  } catch (const CLI::Success&) {
    return std::nullopt;  // --list-keys answered
  } catch (const CLI::ParseError& error) {
    throw UsageError(PlainParseMessage(error.what()));
  }
  // Runs before the texts are used, so an empty value gets this plain message and not one about a
  // bad number or colour.
  RefuseEmptyValues(app);
  // Not left to CLI11's own required(), since a list of files or reports to merge can take the
  // place of FILE.
  if (options.Files.empty() && options.Archive.FilesFrom.empty() && options.Archive.MergeReports.empty()) {
    throw UsageError("FILE is required");
  }
  // Read before --set and the friendly options, so the file serves as the base that they change.
  if (!raw.settings_file.empty()) ReadSettingsFile(raw.settings_file, options.Settings);
  if (raw.sheet) {
    for (const auto& [id, text] : ContactSheetSettings()) options.Settings.Set(KeyOf(id).Key, text, "--sheet");
  }
  ApplySets(raw, options.Settings);
  ApplyFriendlyOptions(app, raw, options);
  // Both tests need the finished texts and therefore follow ApplyFriendlyOptions. They run only
  // for the options themselves; the same switches turned on by --set are not refused here.
  if (raw.header) RefuseWithoutPages(options.Settings, "--header", "the movie facts go above");
  if (raw.times) RefuseWithoutPages(options.Settings, "--times", "the capture times go under the pictures of");
  // Skipped when frames take each movie's own size, because the frame width to compare with is not
  // settled by the options then.
  if (!options.MovieSize) CheckThumbnailsFit(options.Settings);
  return options;
}

}  // namespace kesta
