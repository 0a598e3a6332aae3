#include "cli/ResultRecord.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <system_error>

#include <fmt/chrono.h>
#include <fmt/format.h>

#include "cli/FileIndexer.h"
#include "cli/JsonPath.h"
#include "cli/Digest.h"
#include "core/AtomicFileWriter.h"
#include "core/Convert.h"
#include "core/Error.h"
#include "core/Globals.h"
#include "core/SettingKeys.h"
#include "core/Version.h"
#include "graphics/ImageTypes.h"
#include "media/FileSource.h"
#include "render/OutputLocation.h"
#include "render/OutputNames.h"
#include "render/RendererSettings.h"
#include "render/StagingFolder.h"

namespace kesta {
namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
namespace {

// Keys that change where the output goes or how the desktop program behaves, not the files.
constexpr std::string_view kKeysOutsideTheOutput[] = {"IndexLocation", "CloseOnTray", "CheckForUpdates"};

// A file time as UTC text to the nanosecond: exact, and readable in the record.
std::string TimeText(fs::file_time_type time) {
  const auto since_epoch = std::chrono::file_clock::to_sys(time).time_since_epoch();
  const auto seconds = std::chrono::floor<std::chrono::seconds>(since_epoch);
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch - seconds).count();
  return fmt::format("{:%Y-%m-%dT%H:%M:%S}.{:09d}Z", std::chrono::sys_seconds(seconds), nanoseconds);
}

// Size and modification time of Path; nothing when it is not a readable regular file.
std::optional<Json> Stamp(const fs::path& path) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return std::nullopt;
  const auto size = fs::file_size(path, error);
  if (error) return std::nullopt;
  const auto time = fs::last_write_time(path, error);
  if (error) return std::nullopt;
  return Json{{"size", size}, {"modified", TimeText(time)}};
}

// Keys a form never reads: a change to them leaves its output as it was.
// Only the File Sequence form stacks pages; the page forms draw no collage.
std::vector<std::string_view> KeysTheFormIgnores(std::int32_t renderer) {
  switch (renderer) {
    case kRendererHTMLIndexPage:
      return {"Collage", "RowsPerPage", "PicturesPerRow", "PageBackColor", "CollageHeader"};
    case kRendererWebGallery:
    case kRendererWebThumbnails:
      return {"Collage", "CollageHeader"};
    default:
      return {};
  }
}

// What the record compares: the movie as it is now, what shapes the output, and the version.
Json Making(const CliOptions& options, const fs::path& identity, const Json& movie_stamp) {
  std::vector<std::string_view> ignored(std::begin(kKeysOutsideTheOutput), std::end(kKeysOutsideTheOutput));
  std::int32_t renderer = -1;
  try {
    renderer = StrToInt(options.Settings.Get("Renderer"));
  } catch (const Error&) {
    // not a number: the run itself will say so; every key counts meanwhile
  }
  for (std::string_view key : KeysTheFormIgnores(renderer)) ignored.push_back(key);
  Json settings = Json::object();
  for (const SettingKey& key : SettingKeys()) {
    if (std::find(ignored.begin(), ignored.end(), key.Key) == ignored.end()) {
      settings[std::string(key.Key)] = ReadableText(options.Settings.Get(key.Key));
    }
  }
  const TCaptionFont& font = options.Font;
  Json movie_part = Json::object();
  PutPath(movie_part, "path", identity);
  movie_part.update(movie_stamp);
  return {
      {"version", kVersionText},
      {"movie", movie_part},
      {"settings", settings},
      {"movie_size", options.MovieSize},
      {"font", {{"family", font.Family}, {"size", font.Size}, {"bold", font.Bold}, {"italic", font.Italic},
                {"color", font.Color}}},
  };
}

// A picture of any type Kesta writes.
bool IsImage(const fs::path& file) { return ImageTypeOfPath(file) != nullptr; }

// The middle capture among the images written, as a thumbnail when there are
// thumbnails: capture numbers are zero-filled, so name order is capture order.
std::optional<fs::path> Poster(std::vector<fs::path> names) {
  std::erase_if(names, [](const fs::path& name) { return !IsImage(name); });
  const auto thumbnail = [](const fs::path& name) { return name.filename().string().starts_with("tmb_"); };
  if (std::any_of(names.begin(), names.end(), thumbnail)) {
    std::erase_if(names, [&thumbnail](const fs::path& name) { return !thumbnail(name); });
  }
  if (names.empty()) return std::nullopt;
  std::sort(names.begin(), names.end());
  return names[(names.size() - 1) / 2];
}

// Path relative to Folder, as the record stores it so a copied archive keeps working.
fs::path InFolder(const fs::path& path, const fs::path& folder) {
  return path.lexically_normal().lexically_relative(folder.lexically_normal());
}

// The folder's path without a trailing separator.
fs::path Bare(const fs::path& folder) { return folder.has_filename() ? folder : folder.parent_path(); }

// The record was made from the same movie, settings and version as Making describes.
bool SameMaking(const Json& record, const Json& making) {
  for (const auto& [key, value] : making.items()) {
    if (!record.contains(key) || record[key] != value) return false;
  }
  return true;
}

// Every file the record lists is still there, as it was written.
bool FilesUnchanged(const Json& record, const fs::path& folder) {
  for (const Json& file : record["files"]) {
    const std::optional<Json> now = Stamp(folder / GetPath(file, "name"));
    if (!now || (*now)["size"] != file["size"] || (*now)["modified"] != file["modified"]) return false;
  }
  return true;
}

}  // namespace

std::optional<Json> MovieStamp(const fs::path& movie, bool checksum) {
  std::optional<Json> stamp = Stamp(fs::absolute(movie));
  if (stamp && checksum) {
    const std::optional<std::string> sum = FileDigest(movie);
    if (!sum) return std::nullopt;
    (*stamp)["blake2b"] = *sum;
  }
  return stamp;
}

void WriteResultRecord(const CliOptions& options, const FileOutcome& outcome, const TFileSource& source,
                       const Json& stamp) {
  const fs::path folder = Bare(outcome.OutputFolder);
  const fs::path path = folder / kRecordName;
  Json record = Making(options, MovieIdentity(outcome.File), stamp);
  Json files = Json::array();
  std::vector<fs::path> names;
  for (const fs::path& file : outcome.FilesWritten) {
    const std::optional<Json> file_stamp = Stamp(file);
    if (!file_stamp) continue;  // a file the run replaced again before it ended
    Json entry = Json::object();
    PutPath(entry, "name", InFolder(file, folder));
    entry.update(*file_stamp);
    files.push_back(entry);
    names.push_back(InFolder(file, folder));
  }
  record["files"] = files;
  PutPath(record, "result", InFolder(outcome.ResultPath, folder));
  if (const std::optional<fs::path> poster = Poster(names)) {
    PutPath(record, "poster", *poster);
  } else {
    record["poster"] = nullptr;
  }
  const TFileInfo& info = source.FileInfo();
  record["facts"] = {{"duration", info.DurationInSeconds()},
                     {"width", info.DisplayWidth()},
                     {"height", info.DisplayHeight()},
                     {"codec", ReadableText(source.Facts().CodecText)}};
  // A movie read only in part is done too: its record keeps what was wrong with it.
  record["warning"] = outcome.Warning.empty() ? Json() : Json(ReadableText(outcome.Warning));

  try {
    AtomicFileWriter writer(path);
    writer.Stream() << record.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
    writer.Commit();
  } catch (const Error& error) {
    throw Error(CannotWriteText(path, error.what()));
  }
}

std::optional<Json> ReadResultRecord(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  const Json record = Json::parse(in, nullptr, false);
  const auto has = [&record](const char* key, Json::value_t type) {
    return record.contains(key) && record[key].type() == type;
  };
  if (!record.is_object() || !has("movie", Json::value_t::object) || !has("files", Json::value_t::array) ||
      !has("result", Json::value_t::string) || !has("version", Json::value_t::string) || !record["movie"].contains("path")) {
    return std::nullopt;
  }
  for (const Json& file : record["files"]) {
    if (!file.is_object() || !file.contains("name") || !file["name"].is_string()) return std::nullopt;
  }
  return record;
}

std::optional<EarlierResult> FindUpToDateResult(const CliOptions& options, const fs::path& movie) {
  const fs::path identity = MovieIdentity(movie);
  const std::optional<Json> movie_stamp = MovieStamp(identity, options.Archive.Checksum);
  if (!movie_stamp) return std::nullopt;
  fs::path folder;
  try {
    const std::int32_t location = StrToInt(options.Settings.Get("IndexLocation"));
    folder = ResultFolderFor(BaseFolderFor(location, identity, options.CustomFolder), FolderPath(RootNameOf(identity)),
                             identity, nullptr);
  } catch (const Error&) {
    return std::nullopt;  // no place to look: the run itself will say why
  }
  const std::optional<Json> record = ReadResultRecord(folder / kRecordName);
  if (!record || !SameMaking(*record, Making(options, identity, *movie_stamp)) || !FilesUnchanged(*record, folder)) {
    return std::nullopt;
  }
  RemoveLeftovers(folder, identity);
  EarlierResult result{folder / "", folder / GetPath(*record, "result"), {}};
  for (const Json& file : (*record)["files"]) result.Files.push_back(folder / GetPath(file, "name"));
  return result;
}

}  // namespace kesta
