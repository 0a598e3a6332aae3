#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kesta {

// What gallery.xml tells a gallery page: frame i is FilePrefix + i + FileExt and
// its thumbnail "tmb_" + FilePrefix + i + FileExt, for i from 0 to Count - 1.
struct GalleryFacts {
  std::int32_t Count = 0;
  std::int32_t PicturesPerRow = 0;
  std::int32_t RowsPerPage = 0;
  std::uint32_t BackColor = 0;  // Windows colour value, 0x00BBGGRR
  std::string FileExt;
  std::string FilePrefix;
  std::string Description;
  std::string Note;  // when not empty, an XML comment before the gallery (it holds no "--")
};

// The lines of gallery.xml (UTF-8; each is written followed by CR LF): the
// declaration, the note's comment if any, the gallery and its end. The values
// are escaped so the document is well-formed for any name and description.
std::vector<std::string> GalleryDocumentLines(const GalleryFacts& facts);

}  // namespace kesta
