/*
 * Takes a run's files from their names to the disk. The constructor derives the names from the
 * movie, ChooseBaseFolder sets the base, and CreateFolder builds on that base, so it has to come
 * second. Pictures pass through the queue and report back through two callbacks, while text is
 * written at once; both end up in the same log.
 */
#include "render/OutputFiles.h"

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
  MakeLocationFolder(location_, base_folder_);
  const fs::path folder = ResultFolderFor(base_folder_, folder_name_, movie_, claims_);
  // The final and output folders are assigned only after Create has returned, so both keep their
  // earlier values if it throws.
  staging_ = StagingFolder::Create(folder / "", MovieIdentity(movie_));
  final_folder_ = folder / "";
  output_folder_ = staging_.Path();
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
        // Rethrowing is the way to sort a stored exception by type: a CannotWrite may be absorbed
        // here, anything else goes on to the queue's caller.
        try {
          std::rethrow_exception(failure);
        } catch (const CannotWrite& error) {
          // Pictures counts failed files as well as written ones; the Written list holds only the
          // successes.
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
  // Reached only once the content is in place, so the log does not list a text file that failed.
  log_.Written.push_back(path);
}

void TOutputFiles::FinishWrites() { queue_.WriteAll(); }

void TOutputFiles::RecordFailure(const CannotWrite& failure, bool picture) {
  log_.Failures.push_back({failure.Path(), failure.Reason(), picture});
  DebugTrace(failure.what(), "TOutputFiles");
}

}  // namespace kesta
