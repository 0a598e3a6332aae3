#pragma once

#include <string>
#include <string_view>

#include "media/StreamDescription.h"

namespace kesta {

// What the index page tells about the movie, as plain text.
struct IndexPageFacts {
  std::string FileName;  // full path of the movie
  std::string RootFileName;
  std::string Extension;
  StreamFacts Facts;
};

// The variable parts of the index page, ready to insert as markup: values from
// the movie are escaped; the user's description stays markup.
struct IndexPageTexts {
  std::string Title;
  std::string MetaDescription;
  std::string Paragraph;
  std::string HeadingName;
  std::string FactsLine;
};

// Texts for a movie (null facts: no movie attached) and the user's description.
IndexPageTexts IndexPageTextsFor(const IndexPageFacts* facts, std::string_view description);

// The lines of the page, in document order (each is written followed by CR LF).
std::string IndexHeadLine(const IndexPageTexts& texts);
std::string IndexStyleLine();
std::string IndexBodyStartLine(const IndexPageTexts& texts);
// A thumbnail linked to its frame image; both are file names in the page's
// folder. A title (the capture's time, and that it moved off a blank frame)
// becomes the link's tooltip.
std::string IndexFrameLine(std::string_view frame_file_name, std::string_view thumb_file_name,
                           std::string_view title = {});
std::string IndexFactsLine(const IndexPageTexts& texts);
// A plain-text notice about the movie (that it could be read only in part).
std::string IndexWarningLine(std::string_view warning);
// Says that the captures are at the keyframes nearest their times (quick
// look): the sentence every output that people or pages read carries.
inline constexpr std::string_view kQuickLookNote =
    "Quick look: each picture is the keyframe nearest its capture time, not the exact frame.";
// kQuickLookNote as a line of the index page.
std::string IndexQuickLookLine();
std::string IndexFooterLine();

}  // namespace kesta
