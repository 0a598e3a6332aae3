#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "render/CollageGeometry.h"

namespace kesta {

class TSettings;

// Values of the "Renderer" setting: positions of its list (render/OutputForms.cpp has a row for each).
enum RendererKind : std::int32_t {
  kRendererFileSequence = 0,
  kRendererHTMLIndexPage = 1,
  kRendererWebGallery = 2,
  kRendererGalleryDirectLinks = 3,
  kRendererFlashGallery = 4,
  kRendererFlashSlideshow = 5,
  kRendererThirdParty = 6,
  kRendererWebThumbnails = 7,
};

// Values of the "IndexLocation" setting: positions of its list.
enum IndexLocationKind : std::int32_t {
  kLocationSourceFolder = 0,
  kLocationDesktop = 1,
  kLocationDocuments = 2,
  kLocationTemp = 3,
  kLocationCustom = 5,  // the folder handed over with SetCustomFolder
};

// Values of "FrameCounterWatermark".
enum class FrameCounterKind : std::int32_t { None = 0, Time = 1, FrameNumber = 2 };

// Values of "ThumbnailSizeType".
enum class ThumbnailSizing : std::int32_t { PercentOfOutput = 0, Pixels = 1 };

// Per item of "OutputQuality" (Normal, Best, Medium, Low, Poor): the encoder quality.
inline constexpr std::array<std::int32_t, 5> kEncoderQualities = {85, 100, 60, 25, 10};

// Everything a renderer reads from the settings store, read once.
struct RendererSettings {
  std::int32_t QualityIndex = 0;
  std::int32_t Quality = 0;  // encoder quality, 0 until read
  bool ActivateWatermark = false;
  std::string WatermarkText = "Made with Kesta";
  std::int32_t WatermarkPosition = 0;
  FrameCounterKind FrameCounter = FrameCounterKind::None;
  std::string Description;
  std::int32_t FrameWidth = 0;
  std::int32_t FrameHeight = 0;
  double Aspect = 0;  // FrameHeight / FrameWidth
  std::int32_t ResamplerIndex = 0;
  std::int32_t FileType = 0;
  std::string FileExt = ".jpg";
  std::uint32_t PageBackColor = 0;  // 0x00BBGGRR
  ThumbnailSizing ThumbnailSizeType = ThumbnailSizing::PercentOfOutput;
  std::int32_t ThumbSize = 0;  // percent or pixels, as ThumbnailSizeType says
  std::int32_t ThumbWidth = 0;
  std::int32_t ThumbHeight = 0;
  std::int32_t RowsPerPage = 0;
  std::int32_t PicturesPerRow = 0;
  std::int32_t PicturesPerPage = 0;
  bool Collage = false;
  CollageGeometry Geometry;
  std::int32_t IndexLocation = 0;
  bool SkipBlankFrames = false;
  bool CollageHeader = false;
  bool CollageTimes = false;  // each thumbnail's capture time under it on collage pages
  bool QuickLook = false;  // captures at the nearest keyframes

  // Reads every renderer setting; a text that is not a number throws the conversion error.
  static RendererSettings Read(const TSettings& settings);
  // Sets the frame size and what follows from it: aspect, thumbnail size, collage geometry.
  void SizeFrames(std::int32_t width, std::int32_t height);
};

}  // namespace kesta
