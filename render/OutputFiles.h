#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "graphics/Bitmap32.h"
#include "render/ImageWriteQueue.h"
#include "render/StagingFolder.h"
#include "render/WriteLog.h"

namespace kesta {

class CannotWrite;
class OutputFolderClaims;

// The files of one run, kept by the driver: the names the movie gives them,
// the staging folder they go into, the queue that encodes pictures beside the
// next frames, and the log of every file written or not. Writers write
// through it; the driver moves the staging folder into place at the end.
class TOutputFiles {
public:
  // Movie names the folder and the files; Location is the "IndexLocation"
  // value, CustomFolder the folder location 5 means; Claims (not owned, may be
  // null) gives two movies of one batch folders of their own; Quality is the
  // encoder quality of every picture.
  TOutputFiles(const std::filesystem::path& movie, std::int32_t location, std::filesystem::path custom_folder,
               OutputFolderClaims* claims, std::int32_t quality);

  // Works out the folder the output folder goes into; throws "Unknown export
  // location: <value>" for a location no folder has.
  void ChooseBaseFolder();
  // FinalFolder = the movie's result folder under BaseFolder (ResultFolderFor,
  // claimed for the batch); OutputFolder = a fresh staging folder beside it,
  // held while this object lives. Throws "Cannot create: <final folder>:
  // <reason>" when it cannot be made.
  void CreateFolder();

  // Queues a bitmap for the file at path: it is encoded beside the next frames
  // and written in order, and Written runs once the file is there. A failure
  // is recorded and the run goes on, unless EndsRunAt names the place of the
  // picture this belongs to: then the failure ends the run there (a thumbnail,
  // without which a frame cannot be shown).
  void SaveImage(const Bitmap32& bitmap, const std::filesystem::path& path,
                 std::optional<std::int32_t> ends_run_at = std::nullopt, ImageWriteQueue::Written written = {});
  // Writes a text file (page, description, track) at once and records it; a
  // failure is recorded and thrown, which ends the run.
  void SaveText(const std::filesystem::path& path, std::string_view bytes);
  // Writes every picture still queued, in order. A failure that ends the run
  // is thrown; the pictures queued after it are not written.
  void FinishWrites();
  // The place of the picture whose file could not be written and so ended the
  // run; empty while no write failed that way.
  std::optional<std::int32_t> FailedPlace() const { return failed_place_; }
  // Every file written and every file that could not be, so far.
  const WriteLog& Writes() const { return log_; }

  // The result the writer made: index.html, gallery.xml, preview.html or the
  // output folder itself; empty before.
  const std::filesystem::path& ResultPath() const { return result_path_; }
  void SetResultPath(const std::filesystem::path& path) { result_path_ = path; }

  // The folder the run writes into (the staging folder) and the one the
  // driver moves it to; empty before CreateFolder.
  const std::filesystem::path& OutputFolder() const { return output_folder_; }
  const std::filesystem::path& FinalFolder() const { return final_folder_; }
  const std::filesystem::path& BaseFolder() const { return base_folder_; }
  const std::filesystem::path& SourceFileName() const { return movie_; }
  // The movie's name without folder and extension, which every file name starts with.
  const std::string& RootName() const { return root_name_; }
  // The folder name the movie's own name gives, before a claim changes it.
  const std::string& FolderName() const { return folder_name_; }

private:
  void RecordFailure(const CannotWrite& failure, bool picture);

  std::filesystem::path movie_;
  std::int32_t location_;
  std::filesystem::path custom_folder_;
  OutputFolderClaims* claims_;
  std::int32_t quality_;
  std::string root_name_;
  std::string folder_name_;
  std::filesystem::path base_folder_;
  std::filesystem::path output_folder_;
  std::filesystem::path final_folder_;
  StagingFolder staging_;
  std::filesystem::path result_path_;
  ImageWriteQueue queue_;
  WriteLog log_;
  std::optional<std::int32_t> failed_place_;
};

}  // namespace kesta
