#include "render/StagingFolder.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "core/Error.h"
#include "render/OutputLocation.h"

namespace kesta {
namespace fs = std::filesystem;
namespace {

// A staging folder without its mark is one being made this instant, unless it is older than this.
constexpr auto kUnmarkedGrace = std::chrono::minutes(10);

// Final without a trailing separator, so its file name is the folder's name.
fs::path Bare(const fs::path& folder) { return folder.has_filename() ? folder : folder.parent_path(); }

fs::path Sibling(const fs::path& final_folder, std::string_view prefix, std::string_view suffix) {
  const fs::path bare = Bare(final_folder);
  return bare.parent_path() / (std::string(prefix) + bare.filename().string() + std::string(suffix));
}

// Host, process and a random part: pods and machines may share process numbers.
std::string RunTag() {
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) != 0 || host[0] == '\0') std::snprintf(host, sizeof host, "host");
  std::string name(host);
  for (char& c : name) {
    if (c == '/' || c == '\\') c = '_';
  }
  std::random_device random;
  char tail[32];
  std::snprintf(tail, sizeof tail, "-%d-%08x", static_cast<int>(getpid()), static_cast<unsigned>(random()));
  return name + tail;
}

void Rename(const fs::path& from, const fs::path& to, const fs::path& named) {
  std::error_code error;
  fs::rename(from, to, error);
  if (error) throw Error("Cannot move the output to " + named.string() + ": " + error.message());
}

// Renames From to To unless To exists; false when it does.
bool RenameUnlessTaken(const fs::path& from, const fs::path& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno == EEXIST || errno == ENOTEMPTY) return false;
  throw Error("Cannot move the output to " + to.string() + ": " + std::generic_category().message(errno));
}

// True when no living process holds the staging folder's mark.
bool Abandoned(const fs::path& staging) {
  const int mark = ::open((staging / kOwnerMarkName).c_str(), O_RDONLY | O_CLOEXEC);
  if (mark < 0) {
    std::error_code error;
    const auto age = fs::file_time_type::clock::now() - fs::last_write_time(staging, error);
    return !error && age > kUnmarkedGrace;
  }
  const bool free = flock(mark, LOCK_EX | LOCK_NB) == 0;
  ::close(mark);  // also drops the lock just taken
  return free;
}

void RemoveAbandonedStaging(const fs::path& final_folder) {
  const fs::path parent = StagingParentFor(final_folder);
  std::error_code error;
  // An earlier result renamed away is only garbage once the new one is in its place.
  const bool final_there = fs::is_directory(Bare(final_folder), error);
  for (fs::directory_iterator it(parent, error), end; !error && it != end; it.increment(error)) {
    if (!it->is_directory(error)) continue;
    const bool earlier = it->path().filename().string().starts_with("old-");
    if (earlier ? final_there : Abandoned(it->path())) fs::remove_all(it->path(), error);
  }
  ::rmdir(parent.c_str());  // only when empty; another run may be staging there
}

}  // namespace

std::optional<fs::path> FolderOwner(const fs::path& folder) {
  std::ifstream in(folder / kOwnerMarkName, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes;
  constexpr std::size_t kLongestPath = 65536;
  bytes.resize(kLongestPath);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  if (bytes.empty()) return std::nullopt;
  return fs::path(bytes);
}

fs::path StagingParentFor(const fs::path& final_folder) { return Sibling(final_folder, ".", ".partial"); }

StagingFolder StagingFolder::Create(const fs::path& final_folder, const fs::path& movie) {
  const fs::path final_bare = Bare(final_folder);
  const auto cannot_create = [&final_folder](std::error_code error) {
    return Error("Cannot create: " + final_folder.string() + ": " + error.message());
  };
  std::error_code error;
  const fs::file_status status = fs::symlink_status(final_bare, error);
  if (fs::exists(status) && !fs::is_directory(status)) throw cannot_create(std::make_error_code(std::errc::file_exists));
  RemoveAbandonedStaging(final_bare);
  const fs::path parent = StagingParentFor(final_bare);
  // A run sweeping the parent may remove it between two steps: then the steps are taken again.
  for (int attempt = 0; attempt < 8; ++attempt) {
    fs::create_directory(parent, error);
    if (error) throw cannot_create(error);
    StagingFolder staging;
    staging.path_ = parent / RunTag();
    if (!fs::create_directory(staging.path_, error)) {
      if (!error) continue;
      if (error == std::errc::no_such_file_or_directory) continue;
      throw cannot_create(error);
    }
    const fs::path mark = staging.path_ / kOwnerMarkName;
    staging.lock_ = ::open(mark.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (staging.lock_ < 0) {
      if (errno == ENOENT) continue;
      throw cannot_create(std::error_code(errno, std::generic_category()));
    }
    struct stat held {}, named {};
    if (flock(staging.lock_, LOCK_EX | LOCK_NB) != 0 || fstat(staging.lock_, &held) != 0 ||
        ::stat(mark.c_str(), &named) != 0 || held.st_ino != named.st_ino || held.st_dev != named.st_dev) {
      continue;  // swept away meanwhile
    }
    // On a full disk the mark stays empty: the folder is still held, only its
    // owner is unknown, and the pictures' own failures say what went wrong.
    const std::string& bytes = movie.native();
    if (::write(staging.lock_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      if (::ftruncate(staging.lock_, 0) != 0) {
        // nothing more to undo: a part of a name reads as another movie only if it is one
      }
    }
    return staging;
  }
  throw cannot_create(std::make_error_code(std::errc::resource_unavailable_try_again));
}

StagingFolder::~StagingFolder() {
  if (lock_ >= 0) ::close(lock_);
}

StagingFolder::StagingFolder(StagingFolder&& other) noexcept
    : path_(std::move(other.path_)), lock_(std::exchange(other.lock_, -1)) {}

StagingFolder& StagingFolder::operator=(StagingFolder&& other) noexcept {
  if (this != &other) {
    if (lock_ >= 0) ::close(lock_);
    path_ = std::move(other.path_);
    lock_ = std::exchange(other.lock_, -1);
  }
  return *this;
}

fs::path ReplaceWithStaging(const fs::path& staging, const fs::path& final_folder) {
  const std::optional<fs::path> movie = FolderOwner(staging);
  fs::path target = Bare(final_folder);
  // Another task may place a result of the same name at any moment: each step checks again.
  for (int attempt = 0;; ++attempt) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(target, error);
    // Only an earlier result folder is replaced; a file of that name is the user's.
    if (fs::exists(status) && !fs::is_directory(status)) {
      throw Error("Cannot move the output to " + target.string() + ": " +
                  std::make_error_code(std::errc::file_exists).message());
    }
    const std::optional<fs::path> owner = fs::exists(status) ? FolderOwner(target) : std::nullopt;
    if (movie && owner && *owner != *movie) {
      const fs::path twin = SuffixedResultFolder(Bare(final_folder), *movie);
      if (target == twin || attempt > 4) {
        throw Error("Cannot move the output of " + movie->string() + " to " + target.string() +
                    ": it holds the result of " + owner->string() + "; rename one of the two movies");
      }
      target = twin;
      continue;
    }
    if (!fs::exists(status)) {
      if (RenameUnlessTaken(staging, target)) break;
      continue;
    }
    const fs::path earlier = StagingParentFor(target) / ("old-" + RunTag());
    fs::create_directory(earlier.parent_path(), error);
    Rename(target, earlier, target);
    try {
      if (!RenameUnlessTaken(staging, target)) {
        throw Error("Cannot move the output to " + target.string() + ": " +
                    std::make_error_code(std::errc::file_exists).message());
      }
    } catch (...) {
      fs::rename(earlier, target, error);  // the earlier result goes back; nothing more can be done if not
      throw;
    }
    // The new result is in place; an earlier one that will not go entirely only leaves a hidden folder.
    fs::remove_all(earlier, error);
    break;
  }
  ::rmdir(staging.parent_path().c_str());  // only when no other run stages there
  if (movie) RemoveLeftovers(target, *movie);
  return target;
}

fs::path SetStagingAside(const fs::path& staging, const fs::path& final_folder, std::string_view why) {
  std::error_code error;
  const bool only_mark = [&] {
    for (fs::directory_iterator it(staging, error), end; !error && it != end; it.increment(error)) {
      if (it->path().filename() != kOwnerMarkName) return false;
    }
    return true;
  }();
  if (only_mark || error) {
    fs::remove_all(staging, error);
    ::rmdir(StagingParentFor(final_folder).c_str());
    return {};
  }
  const fs::path aside = Sibling(final_folder, "", " (" + std::string(why) + ")");
  fs::remove_all(aside, error);
  Rename(staging, aside, aside);
  ::rmdir(StagingParentFor(final_folder).c_str());
  return aside;
}

void RemoveLeftovers(const fs::path& final_folder, const fs::path& movie) {
  const auto remove_aside = [&movie](const fs::path& folder, bool unmarked_too) {
    RemoveAbandonedStaging(folder);
    for (const char* why : {" (stopped)", " (failed)"}) {
      const fs::path aside = Sibling(folder, "", why);
      std::error_code error;
      if (!fs::is_directory(aside, error)) continue;
      const std::optional<fs::path> owner = FolderOwner(aside);
      if (owner ? *owner == movie : unmarked_too) fs::remove_all(aside, error);
    }
  };
  remove_aside(final_folder, true);
  // A run that began before another movie took the plain name left its pages under that name.
  const std::string name = Bare(final_folder).filename().string();
  const std::string suffix = IdentitySuffix(movie);
  if (name.size() > suffix.size() && name.ends_with(suffix)) {
    remove_aside(Bare(final_folder).parent_path() / name.substr(0, name.size() - suffix.size()), false);
  }
}

}  // namespace kesta
