#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/CommandLine.h"

namespace kesta {

struct FileOutcome;
class TFileSource;

// The record a movie's result folder holds once the movie was indexed whole.
inline constexpr std::string_view kRecordName = "kesta.json";

// A complete earlier result of a movie.
struct EarlierResult {
  std::filesystem::path Folder;
  std::filesystem::path ResultPath;
  std::vector<std::filesystem::path> Files;
};

// A movie's size and modification time (and, Checksum, its BLAKE2b digest), to
// be taken before it is indexed: a movie that changes while it is indexed is
// then indexed again by the next run. Nothing when it cannot be read.
std::optional<nlohmann::ordered_json> MovieStamp(const std::filesystem::path& movie, bool checksum);

// Writes the record of an indexed movie into its output folder, last and
// atomically: the movie's identity (render/OutputLocation.h) with Stamp, the
// settings that shape the form's output, the caption font, the tool version,
// the files written with their sizes and times, the result, the poster (the
// middle capture), the facts a catalogue shows and the warning, if any. Names
// are kept byte for byte (cli/JsonPath.h). Source must still hold the movie's analysis.
// Throws kesta::Error naming the record when it cannot be written.
void WriteResultRecord(const CliOptions& options, const FileOutcome& outcome, const TFileSource& source,
                       const nlohmann::ordered_json& stamp);

// The result of Movie that Options would make again: a record in the folder
// the movie's output goes to (ResultFolderFor) that names this movie with its
// present size and time (and digest, with --checksum), the same settings and
// version, and files that are all still as written; the movie's leftovers
// beside it are removed then. Nothing when there is none.
std::optional<EarlierResult> FindUpToDateResult(const CliOptions& options, const std::filesystem::path& movie);

// Reads the record at Path; nothing when it is missing or not a complete record.
std::optional<nlohmann::ordered_json> ReadResultRecord(const std::filesystem::path& path);

}  // namespace kesta
