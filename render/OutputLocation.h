#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <map>
#include <string>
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

// The movie's path as its identity: absolute, with symbolic links resolved, so
// a movie reached through a linked folder is the same movie.
std::filesystem::path MovieIdentity(const std::filesystem::path& movie);

// " [xxxxxxxx]": eight hex digits of a hash of the identity's bytes, the same on
// every machine and in every run.
std::string IdentitySuffix(const std::filesystem::path& identity);

// True when the movie's name was cut to fit the file system's name limit (render/OutputNames.h).
bool NameWasCut(const std::filesystem::path& movie);

class OutputFolderClaims;

// The result folder of Movie under BaseFolder, without a trailing separator:
// "Index of <FolderName>" unless another movie owns that folder (its mark, or a
// claim of this batch) or the movie's name was cut to fit, then "Index of
// <FolderName> [xxxxxxxx]" (IdentitySuffix). The same movie gets the same folder
// in every run and from both fronts; tasks that place results side by side
// check again when they place them. Throws an error naming both movies when the
// suffixed folder too belongs to another movie. Claims (may be null) are
// claimed for Movie.
std::filesystem::path ResultFolderFor(const std::filesystem::path& base_folder, std::string_view folder_name,
                                      const std::filesystem::path& movie, OutputFolderClaims* claims);

// The suffixed twin of a plain result folder for Identity ("Index of clip [xxxxxxxx]").
std::filesystem::path SuffixedResultFolder(const std::filesystem::path& plain_folder,
                                           const std::filesystem::path& identity);

// The output folders handed out in one batch (the command line's or the desktop
// program's) and the movie each went to, so that no movie's result overwrites
// another's of the same batch, also before either has a mark on disk.
class OutputFolderClaims {
public:
  // Claims Folder for the movie Identity names unless another movie has it;
  // returns the movie that has it now. Movies indexed at once may claim from
  // several threads.
  std::filesystem::path Claim(const std::filesystem::path& folder, const std::filesystem::path& identity);

private:
  std::mutex mutex_;
  std::map<std::filesystem::path, std::filesystem::path> claimed_;
};

}  // namespace kesta
