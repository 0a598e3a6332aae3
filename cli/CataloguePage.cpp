/*
 * Builds the catalogue as one string of HTML: a fixed frame, the style, the movies as JSON and the
 * script that draws them. CataloguePage sorts the entries by SortKey, turns each into an object
 * with short keys through MovieData, and escapes the finished JSON with ScriptSafe. One
 * FolderTable serves movies and failures, so it must have seen both before its names go into the
 * data. The script reads the very keys written here and takes the order of the movies as the order
 * by name, so the two sides have to change together.
 */
#include "cli/CataloguePage.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include "cli/JsonPath.h"
#include "core/Globals.h"
#include "core/Rounding.h"
#include "render/HtmlText.h"

namespace kesta {
namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
namespace {

// The script gives its elements the classes none, folder and warning. The 200 by 150 box is the
// size it also sets on each picture: the space is taken before a lazy picture loads, so rows do
// not jump and the script's distance to the end of the list stays right.
constexpr const char* kStyle =
    "body{font-family:sans-serif;margin:1em;background:#fafafa;color:#222}"
    "form{margin:.5em 0 1em}input[type=search]{width:20em;max-width:100%}"
    "ul{list-style:none;margin:0;padding:0;display:grid;grid-template-columns:repeat(auto-fill,minmax(220px,1fr));"
    "gap:1em}"
    "li{background:#fff;border:1px solid #ddd;padding:8px;overflow-wrap:anywhere}"
    "img,.none{display:block;width:200px;height:150px;object-fit:contain;background:#eee}"
    "h2{font-size:1em;margin:.4em 0}p{margin:.2em 0;font-size:.9em}.folder{color:#666}.warning{color:#a60}"
    "#failures li{border-color:#c66}";

// Shows the movies of the page's data a screenful at a time, filtered and sorted as asked.
// Data keys: folders[]; movies[] of n name, d folder, t seconds, w×h, c codec, s bytes, z size text,
// r result folder URL, l link and p poster within it, x warning; failed[] of n, d and e error.
constexpr const char* kScript = R"js((function () {
  'use strict';
  var data = JSON.parse(document.getElementById('data').textContent);
  var list = document.getElementById('movies'), more = document.getElementById('more');
  var search = document.getElementById('search'), sort = document.getElementById('sort');
  var reverse = document.getElementById('reverse'), shown = document.getElementById('shown');
  var batch = 120, view = [], drawn = 0;
  function fold(text) { return text.normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLowerCase(); }
  var keys = data.movies.map(function (m) { return fold(m.n); });
  function two(n) { return (n < 10 ? '0' : '') + n; }
  function duration(t) {
    t = Math.max(0, Math.round(t));
    return Math.floor(t / 3600) + ':' + two(Math.floor(t / 60) % 60) + ':' + two(t % 60);
  }
  function el(tag, cls, text) {
    var e = document.createElement(tag);
    if (cls) e.className = cls;
    if (text !== undefined) e.textContent = text;
    return e;
  }
  function row(m) {
    var li = el('li'), a = el('a');
    a.href = m.r + m.l;
    if (m.p) {
      var img = el('img');
      img.src = m.r + m.p; img.alt = ''; img.loading = 'lazy'; img.width = 200; img.height = 150;
      a.appendChild(img);
    } else {
      a.appendChild(el('span', 'none'));
    }
    li.appendChild(a);
    var title = el('h2'), name = el('a', null, m.n);
    name.href = a.href;
    title.appendChild(name);
    li.appendChild(title);
    li.appendChild(el('p', 'folder', data.folders[m.d]));
    var facts = duration(m.t);
    if (m.w > 0 && m.h > 0) facts += ' \u00b7 ' + m.w + '\u00d7' + m.h;
    if (m.c) facts += ' \u00b7 ' + m.c;
    li.appendChild(el('p', null, facts + ' \u00b7 ' + m.z));
    if (m.x) li.appendChild(el('p', 'warning', m.x));
    return li;
  }
  function nearView() { return more.getBoundingClientRect().top < window.innerHeight + 1000; }
  function draw() {
    var end = Math.min(view.length, drawn + batch), rows = document.createDocumentFragment();
    for (; drawn < end; drawn++) rows.appendChild(row(data.movies[view[drawn]]));
    list.appendChild(rows);
    shown.textContent = view.length + ' of ' + data.movies.length + ' shown';
    more.textContent = drawn < view.length ? (view.length - drawn) + ' more below' : '';
    if (drawn < view.length && nearView()) requestAnimationFrame(draw);
  }
  function update() {
    var wanted = fold(search.value.trim());
    view = [];
    for (var i = 0; i < keys.length; i++) if (!wanted || keys[i].indexOf(wanted) >= 0) view.push(i);
    var by = sort.value === 'duration' ? 't' : sort.value === 'size' ? 's' : null;
    if (by) view.sort(function (a, b) { return data.movies[a][by] - data.movies[b][by] || a - b; });
    if (reverse.checked) view.reverse();
    list.textContent = '';
    drawn = 0;
    draw();
  }
  window.addEventListener('scroll', function () { if (drawn < view.length && nearView()) draw(); }, {passive: true});
  search.addEventListener('input', update);
  sort.addEventListener('change', update);
  reverse.addEventListener('change', update);
  if (data.failed.length) {
    var failed = document.getElementById('failed');
    data.failed.forEach(function (f) {
      var li = el('li');
      li.appendChild(el('h2', null, f.n));
      li.appendChild(el('p', 'folder', data.folders[f.d]));
      li.appendChild(el('p', null, f.e));
      failed.appendChild(li);
    });
    document.getElementById('failures').hidden = false;
  }
  update();
})();
)js";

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
    // In UTF-8 the letters U+00C0 to U+00FF are the byte C3 followed by 80 to BF, so the second
    // byte less 80 is the index in the table: "É" is C3 89, index 9, "e". The two null entries
    // fall through and keep both their bytes, as do characters outside this range.
    if (byte == 0xC3 && i + 1 < name.size()) {
      const auto next = static_cast<unsigned char>(name[i + 1]);
      if (next >= 0x80 && next <= 0xBF && kLatin1Letters[next - 0x80] != nullptr) {
        key += kLatin1Letters[next - 0x80];
        ++i;
        continue;
      }
    }
    // Compared by hand because tolower depends on the locale, which would let the order differ
    // between machines.
    key += byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : name[i];
  }
  return key;
}

// Folder names, each kept once: movies of one folder share it.
class FolderTable {
public:
  // Gives the folder's position in Folders(), adding it on first sight. The size passed to
  // try_emplace is the position the new name is about to get; for a known folder it is ignored and
  // the old position returned. Movies in /v/a, /v/b and /v/a get 0, 1 and 0. Names are never
  // removed, so positions already handed out stay right.
  std::size_t Of(const fs::path& movie) {
    const std::string folder = ReadableText(movie.parent_path().string());
    const auto [it, added] = index_.try_emplace(folder, folders_.size());
    if (added) folders_.push_back(folder);
    return it->second;
  }
  const std::vector<std::string>& Folders() const { return folders_; }

private:
  std::map<std::string, std::size_t> index_;
  std::vector<std::string> folders_;
};

// Makes the object for one movie with the keys the script reads. The duration is kept to a tenth
// of a second, 12.34 becoming 12.3, to keep the data short; the size is there twice, as a number
// to sort by and as a text to show.
Json MovieData(const CatalogueEntry& entry, const fs::path& page_folder, FolderTable& folders) {
  // The result's folder once; the page (or nothing: the folder itself) and the poster within it.
  const fs::path result_folder = entry.Link.parent_path();
  // The empty last part marks the target as a folder. Link already has that form when the result
  // is not a page, so parent_path gives the result's folder in both cases.
  const std::string folder_url = RelativeUrl(result_folder / "", page_folder);
  Json movie = {{"n", ReadableText(entry.Movie.filename().string())},
                {"d", folders.Of(entry.Movie)},
                {"t", std::round(entry.Duration * 10) / 10},
                {"w", entry.Width},
                {"h", entry.Height},
                {"c", ReadableText(entry.Codec)},
                {"s", entry.Size},
                {"z", SizeText(static_cast<std::int64_t>(entry.Size))},
                {"r", folder_url},
                {"l", entry.Link.has_filename() ? UrlPathEncoded(entry.Link.filename().string()) : ""}};
  // Written only when there is one: the script tests m.p and m.x, and for most of the data a
  // missing key is shorter than an empty one.
  if (entry.Poster) movie["p"] = RelativeUrl(*entry.Poster, result_folder);
  if (!entry.Warning.empty()) movie["x"] = ReadableText(entry.Warning);
  return movie;
}

// JSON inside a script element: no "<" may end the element or open a comment there.
std::string ScriptSafe(const std::string& json) {
  std::string safe;
  safe.reserve(json.size());
  for (const char c : json) {
    if (c == '<') {
      safe += "\\u003c";
    } else {
      safe += c;
    }
  }
  return safe;
}

}  // namespace

std::string DurationText(double seconds) {
  // A negative length counts as zero. 3725.4 seconds round to 3725: 3725 / 3600 is 1, 62 % 60 is 2
  // and 3725 % 60 is 5, giving "1:02:05". The script's duration function lays out its times the
  // same way.
  const std::int64_t whole = std::max<std::int64_t>(0, Round(seconds));
  return fmt::format("{}:{:02}:{:02}", whole / 3600, whole / 60 % 60, whole % 60);
}

std::string RelativeUrl(const fs::path& target, const fs::path& from) {
  // Works on the text of the paths alone and never asks the disk, so links must be resolved
  // before. From /v, the folder /v/out/film/ becomes "out/film/".
  const fs::path normal = target.lexically_normal();
  fs::path parts = normal.lexically_relative(from.lexically_normal());
  std::string url;
  // lexically_relative gives an empty path when the root names differ. The root name is put in
  // front as it stands, since encoding would change the colon of "C:", and the loop below adds the
  // rest.
  if (parts.empty()) {
    // Only another drive has no relative way there: the page names it whole.
    url = "file:///" + normal.root_name().generic_string() + (normal.has_root_name() ? "/" : "");
    parts = normal.relative_path();
  }
  // A folder's last part is empty, so its URL ends in '/'.
  for (const fs::path& part : parts) url += UrlPathEncoded(part.string()) + '/';
  // The loop puts '/' after each part, so there is one too many at the end. Parts is never empty
  // here for an absolute target below its root, which pop_back relies on.
  url.pop_back();
  return url;
}

std::string CataloguePage(const std::vector<CatalogueEntry>& entries, const std::vector<CatalogueFailure>& failures,
                          const fs::path& page_folder) {
  // Each key is made once here rather than in every comparison of the sort. The pointers refer
  // into Entries, which stays unchanged while the page is built.
  std::vector<std::pair<std::string, const CatalogueEntry*>> sorted;
  double total = 0;
  for (const CatalogueEntry& entry : entries) {
    sorted.emplace_back(SortKey(entry.Movie), &entry);
    total += entry.Duration;
  }
  // Equal keys, such as those of "Été.mkv" and "ete.mkv", are ordered by full path, so the page
  // does not depend on the order in which the folders were read.
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : a.second->Movie < b.second->Movie;
  });
  FolderTable folders;
  Json movies = Json::array();
  // The order matters beyond this page's first view: the script sorts by name by leaving the
  // positions as they are, and uses them to break ties between equal durations or sizes.
  for (const auto& [key, entry] : sorted) movies.push_back(MovieData(*entry, page_folder, folders));
  Json failed = Json::array();
  for (const CatalogueFailure& failure : failures) {
    failed.push_back({{"n", ReadableText(failure.Movie.filename().string())},
                      {"d", folders.Of(failure.Movie)},
                      {"e", ReadableText(failure.Error)}});
  }
  // Folders() is copied here, after the last call of Of; a folder added later would have a number
  // but no name.
  const Json data = {{"folders", folders.Folders()}, {"movies", movies}, {"failed", failed}};

  std::string page = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                     "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                     "<title>Movie catalogue</title>\n<style>";
  page += kStyle;
  page += "</style>\n</head>\n<body>\n<h1>Movie catalogue</h1>\n";
  // The heading's counts and total are plain HTML made here, so they show even where the script
  // does not run.
  page += fmt::format("<p>{} {}, total duration {}{}</p>\n", entries.size(), entries.size() == 1 ? "movie" : "movies",
                      DurationText(total), failures.empty() ? "" : fmt::format(", {} failed", failures.size()));
  // The ids in this block are the ones the script looks up, and the option values "duration" and
  // "size" are the ones it compares with. The failures stay hidden until the script finds some.
  page += "<form role=\"search\" onsubmit=\"return false\">"
          "<input id=\"search\" type=\"search\" placeholder=\"Search by name\" aria-label=\"Search by name\"> "
          "<label>Sort by <select id=\"sort\"><option value=\"name\">name</option>"
          "<option value=\"duration\">duration</option><option value=\"size\">size</option></select></label> "
          "<label><input id=\"reverse\" type=\"checkbox\"> reversed</label> <span id=\"shown\"></span></form>\n"
          "<noscript><p>The list of movies needs JavaScript.</p></noscript>\n"
          "<div id=\"failures\" hidden>\n<h2>Failed movies</h2>\n<ul id=\"failed\"></ul>\n</div>\n"
          "<ul id=\"movies\"></ul>\n<p id=\"more\"></p>\n<script type=\"application/json\" id=\"data\">";
  // With the replace handler, bytes that are not valid UTF-8 become the replacement character; the
  // default handler would throw and one odd name would cost the whole page.
  page += ScriptSafe(data.dump(-1, ' ', false, Json::error_handler_t::replace));
  page += "</script>\n<script>\n";
  // Comes after the data and the elements, because the script looks them up as soon as it is read.
  page += kScript;
  page += "</script>\n</body>\n</html>\n";
  return page;
}

}  // namespace kesta
