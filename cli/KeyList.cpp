/*
 * Builds the help text for the setting keys by walking the key table and pairing each entry with
 * the meaning at the same index. The table supplies names and defaults, AcceptedValues words the
 * permitted values, and only the explanations live here. The pairing is purely by position, so a
 * key added or moved in the table needs the same change in the list of meanings.
 */
#include "cli/KeyList.h"

#include <array>

#include "cli/SettingTexts.h"
#include "core/Format.h"
#include "core/SettingKeys.h"

namespace kesta {
namespace {

// What each key means, in the key table's order.
constexpr std::array<std::string_view, 31> kMeanings = {
    "output form",
    "capture every N units",
    "the unit of IndexEveryCount",
    "frame width in pixels",
    "frame height in pixels",
    "skip a share of the movie at its start and end",
    "percent skipped at each end",
    "where the output folder goes (5: the folder --dir names)",
    "image quality",
    "image file type",
    "stack the frames in collage pages",
    "rows of a collage page",
    "stamp the watermark text",
    "desktop program: close to the tray (not used here)",
    "desktop program: check for updates (not used here)",
    "watermark text",
    "where the watermark goes",
    "frame counter on each frame",
    "resampling kernel",
    "how the thumbnail size is given",
    "thumbnail width in percent of the frame width",
    "thumbnail width in pixels",
    "pictures in a collage row",
    "collage page colour",
    "text under the movie's name on the index page",
    "shift each capture after the first by a random number of frames",
    "replace a nearly one-colour frame by the nearest frame that is not, up to half the way to the next capture",
    "print the movie's facts above each collage page",
    "capture the keyframe nearest each capture's time, decoding only that frame",
    "leave out the captures that stay blank after SkipBlankFrames' search",
    "print each picture's capture time under it on collage pages",
};

}  // namespace

std::string KeyListText() {
  // This checks the count only: 31 meanings match when CollageTimes has the value 30. Two meanings
  // in swapped order still compile and would describe each other's keys.
  static_assert(kMeanings.size() == static_cast<std::size_t>(SettingId::CollageTimes) + 1, "one meaning per key");
  std::string text = "Setting keys for --set KEY=VALUE and --settings files:\n";
  for (std::size_t i = 0; i < SettingKeys().size(); ++i) {
    const SettingKey& key = SettingKeys()[i];
    // An empty default is spelled out as a bare word, while a default of 5 shows as '5'.
    const std::string shown_default = key.Default.empty() ? "empty" : "'" + std::string(key.Default) + "'";
    // The leading line break leaves a blank line before each entry.
    text += FormatText("\n%s: %s\n  takes %s; default %s\n", {key.Key, kMeanings[i], AcceptedValues(key), shown_default});
  }
  return text;
}

}  // namespace kesta
