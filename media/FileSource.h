#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphics/Bitmap32.h"
#include "media/FAT.h"
#include "media/FileInfo.h"
#include "media/MediaDetector.h"
#include "media/MediaType.h"
#include "media/PlaybackGraph.h"
#include "media/StreamDescription.h"

namespace kesta {

// The media source: setting FileName analyses a movie into its TFileInfo and its
// facts record, setting Open builds its playback graph, and frames
// are grabbed by frame number through the media detector of the analysed file.
class TFileSource {
public:
  // Event of the cached frame route: the source, the frame number, CurrentBitmap
  // after the operation and the operation code.
  using TOnBitmapSeek =
      std::function<void(TFileSource& sender, std::int64_t record_id, Bitmap32& bitmap, std::int32_t operation)>;

  explicit TFileSource(MediaDetectorFactory detector_factory = CreateFFmpegMediaDetector);
  virtual ~TFileSource();
  TFileSource(const TFileSource&) = delete;
  TFileSource& operator=(const TFileSource&) = delete;

  // Forward to the playback graph; true when its state changed as asked.
  virtual bool Play();
  virtual bool Stop();
  virtual bool Pause();

  const std::filesystem::path& FileName() const { return file_name_; }
  // Analyses the file (again, also when the name is unchanged).
  void SetFileName(const std::filesystem::path& file_name);

  PlaybackGraph& FilterGraph() { return graph_; }
  // Result of the last render of the graph: 0 success, 1 when the graph was not active.
  std::uint32_t LastDSError() const { return last_ds_error_; }
  // The detector of the analysed file; null before the first analysis or when none could be made.
  TMediaDetector* MediaDet() const { return media_det_.get(); }
  // One line per examined stream, each ending with CR LF; empty before the first analysis.
  const std::string& MediaInfo() const { return media_info_; }
  // Media type of the last stream examined; its format block is already released.
  const TAMMediaType& MediaType() const { return media_type_; }
  // True when the file's streams are exactly one audio stream.
  bool AudioOnly() const { return audio_only_; }
  void SetAudioOnly(bool value) { audio_only_ = value; }

  bool Open() const { return open_; }
  // True builds the playback graph of FileName (errors reach the caller with
  // Open already true); false tears it down.
  void SetOpen(bool value);

  TFileInfo& FileInfo() { return file_info_; }
  const TFileInfo& FileInfo() const { return file_info_; }

  bool CanSeekTime() const { return can_seek_time_; }
  bool CanSeekFrame() const { return can_seek_frame_; }
  bool CanSeek() const { return can_seek_; }

  const TOnBitmapSeek& OnBitmapSeek() const { return on_bitmap_seek_; }
  void SetOnBitmapSeek(TOnBitmapSeek handler) { on_bitmap_seek_ = std::move(handler); }

  std::int32_t ThumbW() const { return thumb_w_; }
  std::int32_t ThumbH() const { return thumb_h_; }
  // The size frames are grabbed at: the analysed video's frame size, -1 before the first file.
  std::int32_t FrameWidth() const { return frame_width_; }
  std::int32_t FrameHeight() const { return frame_height_; }
  // The picture of the cached frame route.
  Bitmap32& CurrentBitmap() { return current_bitmap_; }
  // The frame cache of the cached route; it stays inert until streams are attached.
  TFAT& FAT() { return fat_; }

  // The facts of the last analysis.
  const StreamFacts& Facts() const { return facts_; }

  // Seconds of a frame number at the nominal rate of FileInfo (0 when the rate is 0).
  double FrameToSeconds(std::int64_t frame_no) const;
  // Replaces bitmap with frame frame_no at FrameWidth x FrameHeight, 32 bits per
  // pixel. False, with bitmap untouched, when there is no video or no picture.
  bool GetFrameBitmap(Bitmap32& bitmap, std::int64_t frame_no);
  // Replaces bitmap with the movie's own frame `index` (counted at its own
  // rate) at FrameWidth x FrameHeight; LastShownFrame then tells the frame
  // delivered. False, with bitmap untouched, without a video rate or a picture.
  bool GetMovieFrameBitmap(Bitmap32& bitmap, std::int64_t index);
  // Quick look: grabs deliver the keyframe nearest the asked time (see
  // TMediaDetector::SetQuickLook); it holds for the files analysed later too.
  bool QuickLook() const { return quick_look_; }
  void SetQuickLook(bool quick);
  // The size grabs deliver their pictures at (see
  // TMediaDetector::SetPictureOutput); it holds for the files analysed later too.
  void SetPictureOutput(const std::optional<PictureOutput>& output);
  // Whether the last successful grab's picture was blank at FrameWidth x FrameHeight.
  bool LastPictureBlank() const { return media_det_ && media_det_->LastPictureBlank(); }
  // Puts each file analysed from now on under Limits, from the start of its
  // analysis (TMediaDetector::SetLimits).
  void SetLimits(const MovieLimits& limits) { limits_ = limits; }
  // A hint before a run: the grabs by GetFrameBitmap that follow ask these
  // frame numbers in this order (see TMediaDetector::PlanGrabs).
  void PlanFrames(const std::vector<std::int64_t>& frame_numbers);
  // The picture at `time` seconds scaled to width x height; false when the detector cannot deliver it.
  bool GrabBitmapAt(std::int32_t width, std::int32_t height, Bitmap32& bitmap, double time);
  // "hh:mm:ss.ff" of a frame number at the nominal rate.
  std::string FrameTimeText(std::int64_t frame_no) const;
  // The frame the last successful grab delivered, in the movie's own frames;
  // empty before one.
  std::optional<ShownFrame> LastShownFrame() const;
  // The frame on screen at frame number frame_no as worked out from the
  // movie's own rate without decoding (a plan); index 0 without a video rate.
  ShownFrame PlannedFrame(std::int64_t frame_no) const;
  // "hh:mm:ss.ff" of a frame's start, ff being the frame within the second at
  // the movie's own rate (29.97 counts like 30).
  std::string ShownFrameTimeText(const ShownFrame& frame) const;

  // The cached route: the frame cache answers through FATRecordSeek, which
  // fills CurrentBitmap and then raises OnBitmapSeek.
  void SeekCachedFrame(std::int64_t frame_no);
  // Grabs and stores an absent frame, reads a stored one or copies a held one.
  // A frame that cannot be grabbed is not stored.
  void FATRecordSeek(TFAT& sender, std::int64_t record_id, std::int32_t& operation);

private:
  void AnalyzeFile(const std::filesystem::path& file_name, TFileInfo& info);
  // The stream the detector names as the main video stream, else the first video stream.
  std::optional<std::int32_t> MainVideoStream(std::int32_t count);
  // The movie's own rate and frame count into the facts.
  void CountMovieFrames(const TFileInfo& info);
  void OpenGraph();
  void CloseGraph();
  void UpdateSeekCaps();

  MediaDetectorFactory detector_factory_;
  std::filesystem::path file_name_;
  PlaybackGraph graph_;
  std::uint32_t last_ds_error_ = 0;
  std::unique_ptr<TMediaDetector> media_det_;
  std::string media_info_;
  TAMMediaType media_type_;
  bool audio_only_ = false;
  bool open_ = false;
  TFileInfo file_info_;
  bool can_seek_time_ = false;
  bool can_seek_frame_ = false;
  bool can_seek_ = false;
  TOnBitmapSeek on_bitmap_seek_;
  std::int32_t thumb_w_ = 128;
  std::int32_t thumb_h_ = 96;
  std::int32_t frame_width_ = -1;
  std::int32_t frame_height_ = -1;
  Bitmap32 current_bitmap_;
  TFAT fat_;

  StreamFacts facts_;
  MovieLimits limits_;
  bool quick_look_ = false;
  std::optional<PictureOutput> picture_output_;
};

}  // namespace kesta
