#include "render/OutputFiles.h"

#include <system_error>

#include "core/AtomicFileWriter.h"
#include "core/Error.h"
#include "core/Globals.h"
#include "core/Platform.h"
#include "render/OutputLocation.h"
#include "render/OutputNames.h"
#include "render/StagingFolder.h"
#include "render/TextFile.h"

namespace kesta {
namespace fs = std::filesystem;

TOutputFiles::TOutputFiles(const fs::path& movie, std::int32_t location, fs::path custom_folder,
                           OutputFolderClaims* claims, std::int32_t quality)
    : movie_(movie),
      location_(location),
      custom_folder_(std::move(custom_folder)),
      claims_(claims),
      quality_(quality),
      root_name_(RootNameOf(movie)),
      folder_name_(FolderPath(root_name_)) {}

void TOutputFiles::ChooseBaseFolder() { base_folder_ = BaseFolderFor(location_, movie_, custom_folder_); }

void TOutputFiles::CreateFolder() {
  fs::path folder = OutputFolderPath(base_folder_, folder_name_);
  if (claims_ != nullptr) folder = claims_->Claim(folder);
  MakeLocationFolder(location_, base_folder_);
  const auto cannot_create = [&folder](std::error_code error) {
    return Error("Cannot create: " + folder.string() + ": " + error.message());
  };
  // Something other than a folder under the result's name is the user's, and stays.
  std::error_code error;
  const fs::file_status status = fs::symlink_status(folder.has_filename() ? folder : folder.parent_path(), error);
  if (fs::exists(status) && !fs::is_directory(status)) throw cannot_create(std::make_error_code(std::errc::file_exists));
  // A staging folder left by an ended process of the same number holds nothing of value.
  const fs::path staging = StagingFolderFor(folder);
  fs::remove_all(staging, error);
  if (!fs::create_directory(staging, error)) {
    throw cannot_create(error ? error : std::make_error_code(std::errc::file_exists));
  }
  final_folder_ = folder;
  output_folder_ = staging;
}

void TOutputFiles::SaveImage(const Bitmap32& bitmap, const fs::path& path, std::optional<std::int32_t> ends_run_at,
                             ImageWriteQueue::Written written) {
  queue_.Submit(
      bitmap, path, quality_,
      [this, path, written = std::move(written)] {
        ++log_.Pictures;
        log_.Written.push_back(path);
        if (written) written();
      },
      [this, ends_run_at](std::exception_ptr failure) {
        try {
          std::rethrow_exception(failure);
        } catch (const CannotWrite& error) {
          ++log_.Pictures;
          RecordFailure(error, true);
          if (!ends_run_at) return;
          failed_place_ = ends_run_at;
          throw;
        } catch (...) {
          // Not a file that could not be written (out of memory): the run ends.
          if (ends_run_at) failed_place_ = ends_run_at;
          throw;
        }
      });
}

void TOutputFiles::SaveText(const fs::path& path, std::string_view bytes) {
  try {
    ReplaceFileContent(path, bytes);
  } catch (const CannotWrite& error) {
    RecordFailure(error, false);
    throw;
  }
  log_.Written.push_back(path);
}

void TOutputFiles::FinishWrites() { queue_.WriteAll(); }

void TOutputFiles::RecordFailure(const CannotWrite& failure, bool picture) {
  log_.Failures.push_back({failure.Path(), failure.Reason(), picture});
  DebugTrace(failure.what(), "TOutputFiles");
}

}  // namespace kesta
