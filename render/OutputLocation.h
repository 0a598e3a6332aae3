#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <set>
#include <string_view>

namespace kesta {

// The folder an "IndexLocation" value names: 0 the movie's folder, 1 the desktop,
// 2 the documents folder, 3 the temporary folder, 5 the custom folder. Any other
// value throws "Unknown export location: <value>"; 5 without a custom folder throws too.
std::filesystem::path BaseFolderFor(std::int32_t location, const std::filesystem::path& movie,
                                    const std::filesystem::path& custom_folder);

// Creates the desktop, documents or custom folder (locations 1, 2 and 5) with
// its parents when missing, as a fresh home may lack the first two and a
// custom folder may be named before it exists; other locations are left as they
// are. Throws "Cannot create: <folder>: <the system's reason>" when that fails.
void MakeLocationFolder(std::int32_t location, const std::filesystem::path& base_folder);

// BaseFolder/"Index of <folder_name>".
std::filesystem::path OutputFolderPath(const std::filesystem::path& base_folder, std::string_view folder_name);

// The output folders handed out in one batch (the command line's or the desktop
// program's), so that no movie's result overwrites another's of the same batch:
// two movies named clip go to "Index of clip" and "Index of clip (2)". A folder
// left by an earlier batch is replaced once a run finishes (render/StagingFolder.h).
class OutputFolderClaims {
public:
  // Wanted itself when no earlier movie of the batch has it, otherwise the first
  // of "<Wanted> (2)", "<Wanted> (3)", ... that none has; the result is claimed.
  // A trailing separator of Wanted is kept. Movies indexed at once may claim
  // from several threads.
  std::filesystem::path Claim(const std::filesystem::path& wanted);

private:
  std::mutex mutex_;
  std::set<std::filesystem::path> claimed_;
};

}  // namespace kesta
