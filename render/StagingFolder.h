#pragma once

#include <filesystem>
#include <string_view>

namespace kesta {

// A run writes into a staging folder beside its result folder and moves it in
// place only when it ends normally, so an earlier complete result is never
// mixed with, or lost to, a run that was stopped or failed. Folders are moved
// whole by renaming, so the pages' relative links stay valid.

// ".<name of Final>.partial-<process id>" in Final's folder.
std::filesystem::path StagingFolderFor(const std::filesystem::path& final_folder);

// Puts a finished run's Staging in place of Final: an earlier Final is renamed
// away, Staging renamed in, and the earlier one deleted. When Staging cannot
// be put in place, the earlier Final is put back and an error naming Final
// and the reason is thrown.
void ReplaceWithStaging(const std::filesystem::path& staging, const std::filesystem::path& final_folder);

// Keeps the pages of a run that did not finish as "<Final> (<Why>)" (an
// earlier folder of that name is replaced) and returns that folder; an empty
// Staging is removed instead and the result is empty. Final is not touched.
// Throws an error naming the folder when the rename fails.
std::filesystem::path SetStagingAside(const std::filesystem::path& staging, const std::filesystem::path& final_folder,
                                      std::string_view why);

}  // namespace kesta
