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
constexpr int kPosterHeight = 150;

constexpr const char* kStyle =
    "body{font-family:sans-serif;margin:1em;background:#fafafa;color:#222}"
    "ul{list-style:none;margin:0;padding:0;display:grid;grid-template-columns:repeat(auto-fill,minmax(220px,1fr));"
    "gap:1em}"
    "li{background:#fff;border:1px solid #ddd;padding:8px;overflow-wrap:anywhere}"
    "img,.none{display:block;width:200px;height:150px;object-fit:contain;background:#eee}"
    "h2{font-size:1em;margin:.4em 0}p{margin:.2em 0;font-size:.9em}";

// Lower-case ASCII letters, so names sort the same on every machine.
std::string SortKey(const fs::path& movie) {
  std::string key = movie.filename().string();
  std::transform(key.begin(), key.end(), key.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return key;
}

void AddEntry(std::string& page, const CatalogueEntry& entry, const fs::path& page_folder) {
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
  url.pop_back();
  return url;
}

std::string CataloguePage(std::vector<CatalogueEntry> entries, const fs::path& page_folder) {
  std::sort(entries.begin(), entries.end(), [](const CatalogueEntry& a, const CatalogueEntry& b) {
    const std::string key_a = SortKey(a.Movie);
    const std::string key_b = SortKey(b.Movie);
    return key_a != key_b ? key_a < key_b : a.Movie < b.Movie;
  });
  double total = 0;
  for (const CatalogueEntry& entry : entries) total += entry.Duration;

  std::string page = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                     "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                     "<title>Movie catalogue</title>\n<style>";
  page += kStyle;
  page += "</style>\n</head>\n<body>\n<h1>Movie catalogue</h1>\n";
  page += fmt::format("<p>{} {}, total duration {}</p>\n", entries.size(), entries.size() == 1 ? "movie" : "movies",
                      DurationText(total));
  page += "<ul>\n";
  for (const CatalogueEntry& entry : entries) AddEntry(page, entry, page_folder);
  page += "</ul>\n</body>\n</html>\n";
  return page;
}

}  // namespace kesta
