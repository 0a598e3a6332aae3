/*
 * Turns catalogue entries into the text of one HTML page, without reading or writing a file. Each
 * entry is paired with a sort key made from its file name, the pairs are sorted, and one list item
 * per movie is appended to a growing string that is returned whole. Links are worked out from the
 * path texts alone, so both paths must already be absolute and have their symbolic links resolved,
 * or a relative link could point elsewhere.
 */
#include "cli/CataloguePage.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/Globals.h"
#include "core/Rounding.h"
#include "render/HtmlText.h"

namespace kesta {
namespace fs = std::filesystem;
namespace {

// Posters are shown in a box of this size whatever their shape.
constexpr int kPosterWidth = 200;
// The same 200 by 150 box is written out in kStyle for img and .none, so a new size has to be
// changed in both places.
constexpr int kPosterHeight = 150;

constexpr const char* kStyle =
    "body{font-family:sans-serif;margin:1em;background:#fafafa;color:#222}"
    "ul{list-style:none;margin:0;padding:0;display:grid;grid-template-columns:repeat(auto-fill,minmax(220px,1fr));"
    "gap:1em}"
    "li{background:#fff;border:1px solid #ddd;padding:8px;overflow-wrap:anywhere}"
    "img,.none{display:block;width:200px;height:150px;object-fit:contain;background:#eee}"
    "h2{font-size:1em;margin:.4em 0}p{margin:.2em 0;font-size:.9em}";

// The base letters of U+00C0 to U+00FF in lower case; null for the two signs there.
constexpr const char* kLatin1Letters[64] = {
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
    "d", "n", "o", "o", "o", "o", "o", nullptr, "o", "u", "u", "u", "u", "y", "th", "ss",
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
    "d", "n", "o", "o", "o", "o", "o", nullptr, "o", "u", "u", "u", "u", "y", "th", "y"};

// The name in lower case with accented Latin letters as their base letters
// ("Été" sorts as "ete"), so names sort as a reader expects, the same on every machine.
std::string SortKey(const fs::path& movie) {
  const std::string name = movie.filename().string();
  std::string key;
  key.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto byte = static_cast<unsigned char>(name[i]);
    // In UTF-8 the letters U+00C0 to U+00FF are the byte 0xC3 and a second byte from 0x80 to 0xBF.
    // "É" is C3 89, so index 9 of the table gives "e".
    if (byte == 0xC3 && i + 1 < name.size()) {
      const auto next = static_cast<unsigned char>(name[i + 1]);
      if (next >= 0x80 && next <= 0xBF && kLatin1Letters[next - 0x80] != nullptr) {
        key += kLatin1Letters[next - 0x80];
        ++i;
        continue;
      }
    }
    // Other bytes are kept as they are, including the 0xC3 of a sign whose table entry is null;
    // its second byte is then copied on the next round.
    key += byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : name[i];
  }
  return key;
}

void AddEntry(std::string& page, const CatalogueEntry& entry, const fs::path& page_folder) {
  // Percent-encoding comes first and HTML escaping second, as the URL stands inside a quoted
  // attribute.
  const std::string link = HtmlEscaped(RelativeUrl(entry.Link, page_folder));
  const std::string name = HtmlEscaped(entry.Movie.filename().string());
  page += "<li><a href=\"" + link + "\">";
  if (entry.Poster) {
    page += fmt::format("<img src=\"{}\" alt=\"\" loading=\"lazy\" width=\"{}\" height=\"{}\">",
                        HtmlEscaped(RelativeUrl(*entry.Poster, page_folder)), kPosterWidth, kPosterHeight);
  } else {
    page += "<span class=\"none\"></span>";
  }
  page += "</a>\n<h2><a href=\"" + link + "\" title=\"" + HtmlEscaped(entry.Movie.string()) + "\">" + name +
          "</a></h2>\n";
  std::string facts = DurationText(entry.Duration);
  if (entry.Width > 0 && entry.Height > 0) facts += fmt::format(" · {}×{}", entry.Width, entry.Height);
  if (!entry.Codec.empty()) facts += " · " + HtmlEscaped(entry.Codec);
  facts += " · " + SizeText(static_cast<std::int64_t>(entry.Size));
  page += "<p>" + facts + "</p></li>\n";
}

}  // namespace

std::string DurationText(double seconds) {
  // A negative duration counts as 0. For 3725 seconds the parts are 1, 62 % 60 = 2 and 5, which
  // gives "1:02:05".
  const std::int64_t whole = std::max<std::int64_t>(0, Round(seconds));
  return fmt::format("{}:{:02}:{:02}", whole / 3600, whole / 60 % 60, whole % 60);
}

std::string RelativeUrl(const fs::path& target, const fs::path& from) {
  const fs::path normal = target.lexically_normal();
  fs::path parts = normal.lexically_relative(from.lexically_normal());
  std::string url;
  if (parts.empty()) {
    // Only another drive has no relative way there: the page names it whole.
    url = "file:///" + normal.root_name().generic_string() + (normal.has_root_name() ? "/" : "");
    parts = normal.relative_path();
  }
  // A folder's last part is empty, so its URL ends in '/'.
  for (const fs::path& part : parts) url += UrlPathEncoded(part.string()) + '/';
  // The loop puts '/' after every part, one too many. A file's URL then ends in its name, while
  // "r/" with its empty last part goes from "r//" to "r/".
  url.pop_back();
  return url;
}

std::string CataloguePage(const std::vector<CatalogueEntry>& entries, const fs::path& page_folder) {
  std::vector<std::pair<std::string, const CatalogueEntry*>> sorted;
  double total = 0;
  for (const CatalogueEntry& entry : entries) {
    // The pairs point into the caller's vector, which must stay unchanged until the page is built.
    sorted.emplace_back(SortKey(entry.Movie), &entry);
    // The exact durations are added and only the sum is rounded: two movies of 1.4 seconds show 1
    // each but 3 in total.
    total += entry.Duration;
  }
  // Movies with equal keys are ordered by their full path, so the page does not depend on the
  // order in which the records were found.
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : a.second->Movie < b.second->Movie;
  });

  std::string page = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                     "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                     "<title>Movie catalogue</title>\n<style>";
  page += kStyle;
  page += "</style>\n</head>\n<body>\n<h1>Movie catalogue</h1>\n";
  page += fmt::format("<p>{} {}, total duration {}</p>\n", entries.size(), entries.size() == 1 ? "movie" : "movies",
                      DurationText(total));
  page += "<ul>\n";
  for (const auto& [key, entry] : sorted) AddEntry(page, *entry, page_folder);
  page += "</ul>\n</body>\n</html>\n";
  return page;
}

}  // namespace kesta
