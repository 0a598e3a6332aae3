/*
 * Decides which folder a movie's result goes to and keeps two movies from sharing one. The
 * location value gives the base folder, and ResultFolderFor tries the plain name below it before
 * the suffixed one. Ownership is settled by comparing MovieIdentity values with the folder's mark
 * on disk and with the batch's claims, so marks and claims must use the same form of identity.
 */
#include "render/OutputLocation.h"

#include <algorithm>
#include <optional>
#include <string>
#include <system_error>

#include <fmt/format.h>

#include "core/Error.h"
#include "core/Platform.h"
#include "render/OutputNames.h"
#include "render/RendererBase.h"
#include "render/StagingFolder.h"

namespace kesta {
namespace fs = std::filesystem;

fs::path BaseFolderFor(std::int32_t location, const fs::path& movie, const fs::path& custom_folder) {
  switch (location) {
    case kLocationSourceFolder:
      // A bare "clip.avi" has an empty parent, which makes the result folder relative to the
      // current folder.
      return movie.parent_path();
    case kLocationDesktop:
      return DesktopFolder();
    case kLocationDocuments:
      return DocumentsFolder();
    case kLocationTemp:
      return TempFolder();
    case kLocationCustom:
      if (custom_folder.empty()) throw Error("No custom output folder given for export location 5");
      return custom_folder;
    default:
      throw Error("Unknown export location: " + std::to_string(location));
  }
}

void MakeLocationFolder(std::int32_t location, const fs::path& base_folder) {
  if (location != kLocationDesktop && location != kLocationDocuments && location != kLocationCustom) return;
  std::error_code error;
  if (fs::is_directory(base_folder, error)) return;
  // Success clears the error code, so what is_directory may have left there for a missing folder
  // does not count as a failure.
  fs::create_directories(base_folder, error);
  if (error) throw Error("Cannot create: " + base_folder.string() + ": " + error.message());
}

fs::path OutputFolderPath(const fs::path& base_folder, std::string_view folder_name) {
  return base_folder / ("Index of " + std::string(folder_name));
}

namespace {

Error ResultFolderTaken(const fs::path& folder, const fs::path& movie, const fs::path& owner) {
  return Error("Cannot index " + movie.string() + ": its result folder " + folder.string() + " holds the result of " +
               owner.string() + "; rename one of the two movies");
}

}  // namespace

fs::path MovieIdentity(const fs::path& movie) {
  std::error_code error;
  const fs::path absolute = fs::absolute(movie, error);
  if (error) return movie.lexically_normal();
  // The weak form resolves the part of the path that exists and accepts a missing rest. If it
  // fails, the absolute path tidied by text alone serves as the identity.
  fs::path canonical = fs::weakly_canonical(absolute, error);
  return error ? absolute.lexically_normal() : canonical;
}

std::string IdentitySuffix(const fs::path& identity) {
  // FNV-1a over the path's bytes: short, stable and the same on every machine.
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  // The bytes are taken as unsigned: a negative char would be sign-extended and flip the upper
  // bits of the hash as well.
  for (const unsigned char byte : identity.native()) hash = (hash ^ byte) * 0x100000001b3ULL;
  // Folds the upper half into the lower, so all 64 bits affect the eight digits.
  return fmt::format(" [{:08x}]", static_cast<std::uint32_t>(hash ^ (hash >> 32)));
}

bool NameWasCut(const fs::path& movie) {
  const std::string name = movie.filename().string();
  // Without a dot rfind gives npos, the largest value, and min falls back to the full length. For
  // "trip.2008.avi" both sides are 9, so nothing was cut.
  return RootNameOf(movie).size() < std::min(name.size(), name.rfind('.'));
}

fs::path SuffixedResultFolder(const fs::path& plain_folder, const fs::path& identity) {
  return plain_folder.parent_path() / (plain_folder.filename().string() + IdentitySuffix(identity));
}

fs::path ResultFolderFor(const fs::path& base_folder, std::string_view folder_name, const fs::path& movie,
                         OutputFolderClaims* claims) {
  const fs::path identity = MovieIdentity(movie);
  fs::path plain = OutputFolderPath(base_folder, folder_name);
  // A folder name ending in a separator leaves an empty last part; dropping it lets the suffix
  // join the name instead of starting a subfolder.
  if (!plain.has_filename()) plain = plain.parent_path();
  // The other movie that has Folder, on disk or in this batch; nothing when it is free for this one (and now claimed).
  const auto other_owner = [&](const fs::path& folder) -> std::optional<fs::path> {
    // The mark on disk is asked first, so a folder that another movie has marked is not claimed
    // for this one.
    if (const std::optional<fs::path> owner = FolderOwner(folder); owner && *owner != identity) return owner;
    if (claims == nullptr) return std::nullopt;
    fs::path holder = claims->Claim(folder, identity);
    if (holder == identity) return std::nullopt;
    return holder;
  };
  // A name cut to fit could be another movie's too: its folder always carries the suffix.
  if (!NameWasCut(movie) && !other_owner(plain)) return plain;
  const fs::path suffixed = SuffixedResultFolder(plain, identity);
  if (const std::optional<fs::path> other = other_owner(suffixed)) throw ResultFolderTaken(suffixed, movie, *other);
  return suffixed;
}

fs::path OutputFolderClaims::Claim(const fs::path& folder, const fs::path& identity) {
  std::error_code error;
  // The folder may not exist yet, hence the weak form. Different spellings of one path must meet
  // in one key, or two movies could both claim it.
  fs::path key = fs::weakly_canonical(fs::absolute(folder), error);
  if (error) key = fs::absolute(folder).lexically_normal();
  std::lock_guard lock(mutex_);
  // emplace leaves an existing entry alone: if A holds the folder, B's claim returns A, and a
  // repeated claim by A returns A again.
  return claimed_.emplace(key, identity).first->second;
}

}  // namespace kesta
