#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace kesta {

// Kinds of file held in TFileInfo::FileType. As bits: 2 audio, 4 video, 8 picture;
// 1 is set in every kind the analysis assigns.
inline constexpr std::uint32_t kFileTypeUnknown = 0;
inline constexpr std::uint32_t kFileTypeAudio = 3;
inline constexpr std::uint32_t kFileTypeVideo = 5;
inline constexpr std::uint32_t kFileTypeImage = 8;
inline constexpr std::uint32_t kFileTypeStill = 9;

// Facts about the movie file being indexed. The media source owns one and
// reuses it: LoadFromFile takes the file system's facts, the analysis adds the
// media facts.
class TFileInfo {
public:
  static constexpr double DefaultFrameRate = 30.0;

  // Clears every per-file fact, then reads the file's size and times (when it
  // can be opened), splits the name and classifies the file by its extension.
  void LoadFromFile(const std::filesystem::path& file_name);

  std::int64_t Size() const { return size_; }
  void SetSize(std::int64_t value) { size_ = value; }
  // With its dot, letter case as in the name (".AVI"); empty when there is none.
  const std::string& Extension() const { return extension_; }
  void SetExtension(std::string value) { extension_ = std::move(value); }
  // Name with extension, without folder ("movie.avi").
  const std::string& RootFileName() const { return root_file_name_; }
  void SetRootFileName(std::string value) { root_file_name_ = std::move(value); }
  // Folder of the file, ending with the path separator unless empty.
  const std::string& Path() const { return path_; }
  void SetPath(std::string value);
  const std::string& Descriptor() const { return descriptor_; }
  void SetDescriptor(std::string value) { descriptor_ = std::move(value); }
  // "Duration: 01h02m05s15f   (111765 Thumbs at 30.00 fps, 700.00 MB)".
  std::string FileStamp() const;
  std::uint32_t FileType() const { return file_type_; }
  void SetFileType(std::uint32_t value) { file_type_ = value; }
  std::uint16_t ThumbWidth() const { return thumb_width_; }
  void SetThumbWidth(std::uint16_t value) { thumb_width_ = value; }
  std::uint16_t ThumbHeight() const { return thumb_height_; }
  void SetThumbHeight(std::uint16_t value) { thumb_height_ = value; }
  std::int32_t Streams() const { return streams_; }
  void SetStreams(std::int32_t value) { streams_ = value; }
  double DurationInSeconds() const { return duration_in_seconds_; }
  void SetDurationInSeconds(double value) { duration_in_seconds_ = value; }
  // The nominal rate of all frame numbers: 10 for audio kinds, the stored
  // rate when one is set (1 for still pictures), otherwise DefaultFrameRate.
  double FrameRate() const;
  void SetFrameRate(double value) { frame_rate_ = value; }
  std::int64_t FrameCount() const { return frame_count_; }
  void SetFrameCount(std::int64_t value) { frame_count_ = value; }
  double FrameStep() const { return frame_step_; }
  void SetFrameStep(double value) { frame_step_ = value; }
  bool SourceChanged() const { return source_changed_; }
  void SetSourceChanged(bool value) { source_changed_ = value; }
  // Hours (modulo 60), minutes, seconds and frames: "01h02m05s15f".
  std::string DurationAsString() const;
  std::int32_t Width() const { return width_; }
  void SetWidth(std::int32_t value) { width_ = value; }
  std::int32_t Height() const { return height_; }
  void SetHeight(std::int32_t value) { height_ = value; }
  // The size a player shows the pictures at (sample aspect ratio applied,
  // sides swapped for a quarter turn); Width and Height keep the stored size.
  std::int32_t DisplayWidth() const { return display_width_; }
  void SetDisplayWidth(std::int32_t value) { display_width_ = value; }
  std::int32_t DisplayHeight() const { return display_height_; }
  void SetDisplayHeight(std::int32_t value) { display_height_ = value; }

  // "1 hour 2 minutes 5 seconds"; zero hours and minutes are left out, seconds never.
  std::string DurationInWords() const;

  // The path exactly as given to LoadFromFile.
  const std::string& FullFileName() const { return full_file_name_; }
  // One letter per analysed stream: "V" video, "A" audio, or "P" for a still picture.
  const std::string& StreamKinds() const { return stream_kinds_; }
  void SetStreamKinds(std::string value) { stream_kinds_ = std::move(value); }
  // File times in 100-nanosecond intervals since 1 January 1601 UTC; 0 when unknown.
  std::int64_t CreationTime() const { return creation_time_; }
  std::int64_t LastAccessTime() const { return last_access_time_; }
  std::int64_t LastWriteTime() const { return last_write_time_; }

private:
  std::int64_t size_ = 0;
  std::string extension_;
  std::string root_file_name_;
  std::string path_;
  std::string descriptor_;
  std::uint32_t file_type_ = kFileTypeUnknown;
  std::uint16_t thumb_width_ = 0;
  std::uint16_t thumb_height_ = 0;
  std::int32_t streams_ = 0;
  double duration_in_seconds_ = 0;
  double frame_rate_ = 0;
  std::int64_t frame_count_ = 0;
  double frame_step_ = 0;
  bool source_changed_ = false;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::int32_t display_width_ = 0;
  std::int32_t display_height_ = 0;
  std::string full_file_name_;
  std::string stream_kinds_;
  std::int64_t creation_time_ = 0;
  std::int64_t last_access_time_ = 0;
  std::int64_t last_write_time_ = 0;
};

}  // namespace kesta
