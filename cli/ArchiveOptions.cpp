#include "cli/ArchiveOptions.h"

#include <CLI/CLI.hpp>

#include <charconv>

#include "cli/UsageError.h"

namespace kesta {
namespace {

// The whole of Text as a number from 0 up, or nothing.
std::optional<std::int32_t> WholeNumber(std::string_view text) {
  std::int32_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // from_chars stops at the first character that is no digit, so "3x" fails the end check; a
  // number too large for 32 bits fails by its error code.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || number < 0) return std::nullopt;
  return number;
}

}  // namespace

// Splits at the first slash and accepts only 0 <= I < N: "2/5" gives index 2 of 5, "5/5" is
// refused, and so is "1/2/3", because "2/3" is no whole number.
Share ParseShare(std::string_view text) {
  const auto slash = text.find('/');
  // Without a slash, substr takes the whole text and count stays empty, so "3" gets the I/N
  // message.
  const std::optional<std::int32_t> index = WholeNumber(text.substr(0, slash));
  const std::optional<std::int32_t> count =
      slash == std::string_view::npos ? std::nullopt : WholeNumber(text.substr(slash + 1));
  if (!index || !count) throw UsageError("--shard: expected I/N (two whole numbers), found '" + std::string(text) + "'");
  // Tested before the index, so that "0/0" is told about N and not about I.
  if (*count == 0) throw UsageError("--shard: N must be at least 1, found '" + std::string(text) + "'");
  if (*index >= *count) {
    throw UsageError("--shard: I counts from 0 and must be less than N, found '" + std::string(text) + "'");
  }
  return {*index, *count};
}

void DefineArchiveOptions(CLI::App& app, ArchiveOptions& options) {
  auto* files_from = app.add_option("--files-from", options.FilesFrom,
                                    "Index the movies listed in FILE, one a line ('-' reads standard input); blank "
                                    "lines and lines starting with # are skipped, relative names start at the list's "
                                    "folder")
                         ->type_name("FILE");
  app.add_flag("--null", options.NullSeparated,
               "The list of --files-from is separated by NUL characters, as find -print0 writes it (no comments)")
      ->needs(files_from);
  app.add_option("--list-digest", options.ListDigest,
                 "Index only when the list of --files-from still has this BLAKE2b-256 digest (as b2sum -l 256 "
                 "prints it), so the shares of a job's tasks are taken from one and the same list")
      ->type_name("HEX")
      ->needs(files_from);
  auto* shard = app.add_option_function<std::string>(
                       "--shard", [&options](const std::string& text) { options.Shard = ParseShare(text); },
                       "Index only share I of N shares of the movies (I from 0 to N-1, taken by position: every "
                       "N-th movie from the I-th), so N tasks together index each movie once")
                    ->type_name("I/N");
  auto* skip = app.add_flag("--skip-existing", options.SkipExisting,
                            "Skip a movie whose result is complete and was made from the same file with the same "
                            "settings its output form reads by this version (its record kesta.json says so)");
  auto* checksum = app.add_flag("--checksum", options.Checksum,
                                "Keep a BLAKE2b digest of each movie in its record, and with --skip-existing skip "
                                "only a movie whose bytes still give it (each movie is read once more)");
  auto* report = app.add_option("--report", options.Report,
                                "Append one JSON line per movie to FILE as each one ends, each line in one write")
                     ->type_name("FILE");
  app.add_option("--merge-reports", options.MergeReports,
                 "Instead of indexing, print each movie's last attempt from the report lines (*.jsonl) in DIR, and "
                 "count on standard error what became of the movies, naming the failed ones and, with --files-from, "
                 "the listed ones never tried")
      ->type_name("DIR")
      ->excludes(shard)
      ->excludes(skip)
      ->excludes(report)
      ->excludes(checksum);
  app.add_option("--catalogue", options.Catalogue,
                 "Instead of indexing, write to FILE one HTML page of every result recorded (kesta.json) under the "
                 "folders given in place of movies, and of the failed movies of the report lines (*.jsonl) in them")
      ->type_name("FILE")
      ->excludes(files_from)
      ->excludes(shard)
      ->excludes(skip)
      ->excludes(checksum)
      ->excludes(report);
}

}  // namespace kesta
