/*
 * Gathers the facts shown about a file: its path parts, type, size and times, and texts for its
 * duration. LoadFromFile resets the object and derives the path parts and type from the name
 * alone, so they are filled in even when the file cannot be read. The duration texts split
 * duration_in_seconds_ by way of FrameRate, which supplies a substitute when no rate is stored.
 */
#include "media/FileInfo.h"

#include <algorithm>
#include <cctype>

#include "core/Format.h"
#include "core/Globals.h"
#include "media/ClockParts.h"
#include "media/FileFacts.h"

namespace kesta {
namespace {

#ifdef _WIN32
constexpr char kPathSeparator = '\\';
constexpr std::string_view kNameSeparators = "\\:/";
#else
constexpr char kPathSeparator = '/';
constexpr std::string_view kNameSeparators = "/";
#endif

// The extension is searched as plain text in these lists, so partial
// extensions such as ".mp" or ".tif" match too.
constexpr std::string_view kVideoList =
    R"("*.avi","*.mpg","*.mpeg","*.m1v","*.m2v","*.wmv","*.vob","*.mov","*.mp4","*.mpeg4","*.m4v","*.dv",)"
    R"("*.mkv","*.webm","*.ts","*.m2ts","*.mts","*.ogv","*.flv","*.3gp")";
constexpr std::string_view kAudioList = R"("*.wav","*.mp2","*.mp3","*.wma","*.ogg")";
constexpr std::string_view kImageList = R"("*.jpg","*.jpeg","*.gif","*.tga","*.tiff","*.bmp","*.wmf","*.dib")";

bool InList(std::string_view list, const std::string& extension) {
  // An empty extension would be found at the start of any list, so it is refused first.
  return !extension.empty() && list.find(extension) != std::string_view::npos;
}

std::uint32_t TypeByExtension(std::string extension) {
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // The lists are tried in turn and a later match wins: ".mp" occurs in both the video and the
  // audio list and ends as audio.
  std::uint32_t type = kFileTypeUnknown;
  if (InList(kVideoList, extension)) type = kFileTypeVideo;
  if (InList(kAudioList, extension)) type = kFileTypeAudio;
  if (InList(kImageList, extension)) type = kFileTypeImage;
  return type;
}

}  // namespace

void TFileInfo::LoadFromFile(const std::filesystem::path& file_name) {
  // These four values are settings rather than facts about the file, so they are carried across
  // the reset below.
  const std::string descriptor = descriptor_;
  const std::uint16_t thumb_width = thumb_width_, thumb_height = thumb_height_;
  const double frame_step = frame_step_;
  *this = TFileInfo();
  descriptor_ = descriptor;
  thumb_width_ = thumb_width;
  thumb_height_ = thumb_height;
  frame_step_ = frame_step;

  if (const auto facts = ReadFileFacts(file_name)) {
    size_ = facts->size;
    creation_time_ = facts->creation_time;
    last_access_time_ = facts->last_access_time;
    last_write_time_ = facts->last_write_time;
  }

  full_file_name_ = file_name.string();
  const std::size_t separator = full_file_name_.find_last_of(kNameSeparators);
  // Without a separator the whole text is the name and the path stays empty. For "/a/clip.MP4"
  // with "/" as separator, name_start is 3, the path "/a/", the name "clip.MP4" and the extension
  // ".MP4".
  const std::size_t name_start = separator == std::string::npos ? 0 : separator + 1;
  root_file_name_ = full_file_name_.substr(name_start);
  SetPath(full_file_name_.substr(0, name_start));
  // Only the name is searched, so a dot in a folder name is never taken for an extension. The
  // extension keeps its dot and its case; TypeByExtension lowers its own copy.
  const std::size_t dot = root_file_name_.rfind('.');
  extension_ = dot == std::string::npos ? std::string() : root_file_name_.substr(dot);
  file_type_ = TypeByExtension(extension_);
}

// An empty path stays empty, since adding a separator would turn it into the root.
void TFileInfo::SetPath(std::string value) {
  if (!value.empty() && value.back() != kPathSeparator) value += kPathSeparator;
  path_ = std::move(value);
}

double TFileInfo::FrameRate() const {
  // This bit of the type overrides any stored rate.
  if ((file_type_ & 2) != 0) return 10.0;
  if (frame_rate_ == 0.0) return DefaultFrameRate;
  return frame_rate_;
}

std::string TFileInfo::DurationAsString() const {
  const ClockParts clock = ClockOf(duration_in_seconds_, FrameRate());
  return SpacesToZeros(FormatText("%2dh%2dm%2ds%2df", {clock.hours, clock.minutes, clock.seconds, clock.frames}));
}

std::string TFileInfo::DurationInWords() const {
  const ClockParts clock = ClockOf(duration_in_seconds_, FrameRate());
  std::string text;
  if (clock.hours > 0) text += " " + PluralText(static_cast<std::int32_t>(clock.hours), "hour");
  if (clock.minutes > 0) text += " " + PluralText(static_cast<std::int32_t>(clock.minutes), "minute");
  // Zero hours and minutes are left out but zero seconds are kept, so a duration of 0 still gives
  // a text.
  if (clock.seconds >= 0) text += " " + PluralText(static_cast<std::int32_t>(clock.seconds), "second");
  // Each part was added with a space in front, so the outer spaces are cut here.
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string TFileInfo::FileStamp() const {
  return "Duration: " + DurationAsString() + "   (" + std::to_string(frame_count_) + " Thumbs at " +
         FormatText("%2f", {FrameRate()}) + " fps, " + SizeText(size_) + ")";
}

}  // namespace kesta
