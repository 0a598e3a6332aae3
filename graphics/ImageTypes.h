#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <span>
#include <string_view>

namespace kesta {

class Bitmap32;

// One image type: everything the dialog, kesta-cli, completion, the renderer
// settings and the image writer need to know about it.
struct ImageType {
  std::string_view Name;
  // Writes the bitmap to out; quality is 1 to 100 and a type may ignore it.
  void (*Encode)(const Bitmap32& bitmap, int quality, std::ostream& out);
  std::string_view Extension;  // of every image of this type, with its dot
  std::string_view ListItem;   // the dialog's text, the "FileType" key's item (core/PluggableItems.h)
  std::string_view CliWord;    // the word of kesta-cli's --type
};

// Every image type, in the order of the stored "FileType" values.
std::span<const ImageType> ImageTypes();

// The type of a "FileType" value; a value no row has gives the first row.
const ImageType& ImageTypeOf(std::int32_t value);

// The type whose extension path has, without regard to case; null for none.
const ImageType* ImageTypeOfPath(const std::filesystem::path& path);

}  // namespace kesta
