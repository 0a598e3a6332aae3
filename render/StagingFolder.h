#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace kesta {

// A run writes into a staging folder beside its result folder and moves it in
// place only when it ends normally, so an earlier complete result is never
// mixed with, or lost to, a run that was stopped or failed. Folders are moved
// whole by renaming, so the pages' relative links stay valid.
//
// Every staging folder holds an owner mark naming its movie. The run holds a
// lock on the mark that the system drops when the process ends, however it
// ends, so a later run can tell an abandoned staging folder from a living one
// on any machine. The mark stays in the result: it says whose result it is.

// The owner mark's name inside a staging or result folder.
inline constexpr std::string_view kOwnerMarkName = ".kesta-movie";

// The movie whose result Folder holds or is being made in (its owner mark);
// nothing when the folder has no mark.
std::optional<std::filesystem::path> FolderOwner(const std::filesystem::path& folder);

// ".<name of Final>.partial" in Final's folder: it holds Final's staging folders.
std::filesystem::path StagingParentFor(const std::filesystem::path& final_folder);

// One run's staging folder, ".<Final>.partial/<host>-<pid>-<random>", held
// while this object lives.
class StagingFolder {
public:
  StagingFolder() = default;
  // Removes Final's staging folders that no living run holds, then makes a
  // new one marked for Movie (an identity, render/OutputLocation.h) and holds
  // it. Throws "Cannot create: <Final>: <reason>"; a file (not a folder) in
  // Final's place is the user's and is refused so too.
  static StagingFolder Create(const std::filesystem::path& final_folder, const std::filesystem::path& movie);
  ~StagingFolder();
  StagingFolder(StagingFolder&& other) noexcept;
  StagingFolder& operator=(StagingFolder&& other) noexcept;
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }

private:
  std::filesystem::path path_;
  int lock_ = -1;
};

// Puts a finished run's Staging in place of Final and returns the folder it is
// in: Final, or its suffixed twin (OutputLocation.h) when another movie's
// result took Final while this run was made. An earlier result of the same
// movie is renamed away, Staging renamed in, and the earlier one deleted; then
// the movie's leftovers go (RemoveLeftovers). When Staging cannot be put in
// place, the earlier Final is put back and an error naming Final and the
// reason is thrown; when the twin too is another movie's, the error names both.
std::filesystem::path ReplaceWithStaging(const std::filesystem::path& staging, const std::filesystem::path& final_folder);

// Keeps the pages of a run that did not finish as "<Final> (<Why>)" (an
// earlier folder of that name is replaced) and returns that folder; an empty
// Staging is removed instead and the result is empty. Final is not touched.
// Throws an error naming the folder when the rename fails.
std::filesystem::path SetStagingAside(const std::filesystem::path& staging, const std::filesystem::path& final_folder,
                                      std::string_view why);

// For a movie whose result in Final is complete: removes Final's staging
// folders that no living run holds and the "(stopped)" and "(failed)" folders
// of Final that are Movie's or unmarked; when Final is a suffixed twin, also
// those of the plain name that are Movie's.
void RemoveLeftovers(const std::filesystem::path& final_folder, const std::filesystem::path& movie);

}  // namespace kesta
