#include "cli/ResultRecord.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <system_error>

#include <fmt/chrono.h>
#include <fmt/format.h>

#include "cli/FileIndexer.h"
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

// What the record compares: the movie as it is now, what shapes the output, and the version.
Json Making(const CliOptions& options, const fs::path& movie, const Json& movie_stamp) {
  Json settings = Json::object();
  for (const SettingKey& key : SettingKeys()) {
    const bool outside = std::any_of(std::begin(kKeysOutsideTheOutput), std::end(kKeysOutsideTheOutput),
                                     [&key](std::string_view name) { return name == key.Key; });
    if (!outside) settings[std::string(key.Key)] = options.Settings.Get(key.Key);
  }
  const TCaptionFont& font = options.Font;
  Json movie_part = {{"path", movie.lexically_normal().string()}};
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
std::optional<std::string> Poster(std::vector<std::string> names) {
  std::erase_if(names, [](const std::string& name) { return !IsImage(name); });
  const bool thumbnails = std::any_of(names.begin(), names.end(), [](const std::string& name) {
    return fs::path(name).filename().string().starts_with("tmb_");
  });
  if (thumbnails) {
    std::erase_if(names, [](const std::string& name) { return !fs::path(name).filename().string().starts_with("tmb_"); });
  }
  if (names.empty()) return std::nullopt;
  std::sort(names.begin(), names.end());
  return names[(names.size() - 1) / 2];
}

// Path relative to Folder, as the record stores it so a copied archive keeps working.
std::string InFolder(const fs::path& path, const fs::path& folder) {
  return path.lexically_normal().lexically_relative(folder.lexically_normal()).generic_string();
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
    const std::optional<Json> now = Stamp(folder / file["name"].get<std::string>());
    if (!now || (*now)["size"] != file["size"] || (*now)["modified"] != file["modified"]) return false;
  }
  return true;
}

}  // namespace

std::optional<Json> MovieStamp(const fs::path& movie) { return Stamp(fs::absolute(movie)); }

void WriteResultRecord(const CliOptions& options, const FileOutcome& outcome, const TFileSource& source,
                       const Json& stamp) {
  const fs::path folder = Bare(outcome.OutputFolder);
  const fs::path path = folder / kRecordName;
  Json record = Making(options, fs::absolute(outcome.File), stamp);
  Json files = Json::array();
  std::vector<std::string> names;
  for (const fs::path& file : outcome.FilesWritten) {
    const std::optional<Json> stamp = Stamp(file);
    if (!stamp) continue;  // a file the run replaced again before it ended
    Json entry = {{"name", InFolder(file, folder)}};
    entry.update(*stamp);
    files.push_back(entry);
    names.push_back(entry["name"]);
  }
  record["files"] = files;
  record["result"] = InFolder(outcome.ResultPath, folder);
  const std::optional<std::string> poster = Poster(names);
  record["poster"] = poster ? Json(*poster) : Json();
  const TFileInfo& info = source.FileInfo();
  record["facts"] = {{"duration", info.DurationInSeconds()},
                     {"width", info.DisplayWidth()},
                     {"height", info.DisplayHeight()},
                     {"codec", source.Facts().CodecText}};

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
      !has("result", Json::value_t::string) || !has("version", Json::value_t::string)) {
    return std::nullopt;
  }
  for (const Json& file : record["files"]) {
    if (!file.is_object() || !file.contains("name") || !file["name"].is_string()) return std::nullopt;
  }
  return record;
}

std::optional<EarlierResult> FindUpToDateResult(const CliOptions& options, const fs::path& movie) {
  const fs::path absolute = fs::absolute(movie);
  const std::optional<Json> movie_stamp = MovieStamp(absolute);
  if (!movie_stamp) return std::nullopt;
  const Json making = Making(options, absolute, *movie_stamp);
  fs::path wanted;
  try {
    const std::int32_t location = StrToInt(options.Settings.Get("IndexLocation"));
    wanted = Bare(OutputFolderPath(BaseFolderFor(location, absolute, options.CustomFolder),
                                   FolderPath(RootNameOf(absolute))));
  } catch (const Error&) {
    return std::nullopt;  // no place to look: the run itself will say why
  }
  // The folder the movie's name gives, or one a batch numbered because another movie had it.
  fs::path candidate = wanted;
  for (int number = 2; fs::is_directory(candidate); ++number) {
    if (const std::optional<Json> record = ReadResultRecord(candidate / kRecordName)) {
      if (SameMaking(*record, making) && FilesUnchanged(*record, candidate)) {
        EarlierResult result{candidate / "", candidate / (*record)["result"].get<std::string>(), {}};
        for (const Json& file : (*record)["files"]) result.Files.push_back(candidate / file["name"].get<std::string>());
        return result;
      }
    }
    candidate = wanted.parent_path() / (wanted.filename().string() + " (" + std::to_string(number) + ")");
  }
  return std::nullopt;
}

}  // namespace kesta
