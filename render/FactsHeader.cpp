/*
 * Gathers a movie's facts as lines of text and draws them into a strip that goes on top of collage
 * pages. The strip is drawn once, in the constructor, and Above copies it with a page into a new
 * picture, leaving both unchanged. The result takes its width from the page, so the strip is to be
 * made at the page's width.
 */
#include "render/FactsHeader.h"

#include <algorithm>

#include "core/Format.h"
#include "core/Globals.h"
#include "graphics/BitmapOps.h"
#include "graphics/Caption.h"
#include "graphics/CaptionLayout.h"
#include "media/ClockParts.h"
#include "media/FileSource.h"
#include "media/StreamDescription.h"
#include "render/CollagePage.h"

namespace kesta {
namespace {

// JPEG blocks cover up to 16 rows when colour is halved vertically; a strip of whole blocks keeps
// the page below it aligned to them.
constexpr std::int32_t kJpegBlockRows = 16;

std::string AudioText(const AudioStreamFacts& audio) {
  std::string text = audio.FormatText;
  // Empty parts are skipped and the first text gets no comma before it.
  for (const std::string* part : {&audio.ChannelsText, &audio.Language}) {
    if (!part->empty()) text += (text.empty() ? "" : ", ") + *part;
  }
  return text;
}

}  // namespace

std::vector<std::string> FactsHeaderLines(const TFileSource& source) {
  const TFileInfo& info = source.FileInfo();
  const StreamFacts& facts = source.Facts();
  std::vector<std::string> lines{info.RootFileName(), "File size: " + SizeText(info.Size()) + ", Duration: " +
                                                          ClockText(HundredthsClockOf(info.DurationInSeconds()))};
  // A P counts only when it is the sole kind, so sound with a P gets no video line.
  if (info.StreamKinds().find('V') != std::string::npos || info.StreamKinds() == "P") {
    std::string video = FormatText("Video: %dx%d", {info.DisplayWidth(), info.DisplayHeight()});
    if (facts.MovieFrameRate.num > 0) video += ", " + RateText(facts.MovieFrameRate.Value()) + " fps";
    if (!facts.CodecText.empty()) video += ", " + facts.CodecText;
    lines.push_back(video);
  }
  const std::size_t count = facts.AudioStreams.size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::string label = count == 1 ? "Audio: " : FormatText("Audio %d: ", {i + 1});
    lines.push_back(label + AudioText(facts.AudioStreams[i]));
  }
  return lines;
}

FactsHeader::FactsHeader(const std::vector<std::string>& lines, const TCaptionFont& font, std::uint32_t back_color,
                         std::int32_t width, std::int32_t left) {
  const TCaptionFont page_font = PageFont(font, width);
  // The sample has a tall letter and one that hangs below the line, so the height covers both.
  const std::int32_t line_height = std::max(1, MeasureText(page_font, "Ag").Height);
  const std::int32_t top = line_height / 2;
  const std::int32_t text_height = top + line_height * static_cast<std::int32_t>(lines.size());
  // Three lines of 20 rows need 10 + 60 = 70, rounded up to 80.
  const std::int32_t height = CeilDiv(text_height, kJpegBlockRows) * kJpegBlockRows;
  picture_.SetSize(width, height, OpaqueColor(back_color));
  const std::uint32_t ink = ChooseOutlineColor(back_color);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    DrawTextAt(picture_, left, top + line_height * static_cast<std::int32_t>(i), lines[i], page_font, ink);
  }
}

Bitmap32 FactsHeader::Above(const Bitmap32& page) const {
  Bitmap32 result(page.Width(), Height() + page.Height());
  DrawOpaque(result, 0, 0, picture_);
  DrawOpaque(result, 0, Height(), page);
  return result;
}

}  // namespace kesta
