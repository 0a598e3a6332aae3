#include "cli/Batch.h"

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <ostream>
#include <sstream>
#include <thread>
#include <vector>

#include "cli/FileIndexer.h"
#include "cli/Interrupt.h"
#include "cli/JsonReport.h"
#include "cli/PlanText.h"
#include "core/Platform.h"
#include "cli/ReportLines.h"
#include "cli/ResultRecord.h"
#include "core/Error.h"
#include "core/Version.h"
#include "media/ConfinedDetector.h"
#include "media/Confinement.h"
#include "media/FileSource.h"
#include "render/OutputLocation.h"

namespace kesta {
namespace {

// What one file of the batch printed, kept until every file before it has printed.
struct FileResult {
  std::string Err;
  std::string Out;
  nlohmann::ordered_json Report;
  bool Failed = false;      // the movie could not be indexed
  bool TaskFailed = false;  // something the task needed could not be written
  bool Skipped = false;
  bool Interrupted = false;
};

// A file whose earlier result is complete for these settings: its folder stays
// claimed, so no later movie of the batch takes it.
FileResult SkippedResult(const CliOptions& options, const std::string& file, const EarlierResult& earlier,
                         OutputFolderClaims& claims) {
  claims.Claim(earlier.Folder.parent_path(), MovieIdentity(file));
  FileResult result;
  result.Skipped = true;
  FileOutcome outcome;
  outcome.File = file;
  outcome.OutputFolder = earlier.Folder;
  outcome.ResultPath = earlier.ResultPath;
  outcome.FilesWritten = earlier.Files;
  result.Report = FileReport(outcome, TFileSource(ConfinedDetectors({1, options.Limits})));
  result.Report["skipped"] = "up to date";
  if (!options.Json) result.Out = file + ": " + earlier.ResultPath.string() + " (up to date)\n";
  return result;
}

// Indexes one file with a source of its own and words what becomes of it.
FileResult IndexOne(const CliOptions& options, std::int32_t index, std::int32_t movie_cores,
                    OutputFolderClaims& claims, ProgressDisplay& progress, const FolderTurn& turn) {
  const std::string& file = options.Files[static_cast<std::size_t>(index)];
  if (options.Archive.SkipExisting) {
    if (const std::optional<EarlierResult> earlier = FindUpToDateResult(options, file)) {
      turn.Wait();
      FileResult result = SkippedResult(options, file, *earlier, claims);
      turn.Claimed();
      return result;
    }
  }
  TFileSource source(ConfinedDetectors({movie_cores, options.Limits}));
  progress.StartFile(index, file);
  const std::optional<nlohmann::ordered_json> stamp = MovieStamp(file, options.Archive.Checksum);
  FileOutcome outcome = IndexFile(options, index, file, source, claims, progress, turn);
  FileResult result;
  if (!options.Plan && outcome.Error.empty() && !InterruptRequested() && stamp) {
    // Written last: a movie without its record is indexed again by --skip-existing.
    try {
      WriteResultRecord(options, outcome, source, *stamp);
    } catch (const Error& error) {
      outcome.Error = error.what();
      result.TaskFailed = true;
    }
  }
  result.Interrupted = outcome.Interrupted || InterruptRequested();
  std::ostringstream err;
  for (const std::string& note : outcome.Notes) err << "kesta-cli: " << file << ": " << note << '\n';
  if (!outcome.Warning.empty()) {
    // The result holds the captures made before the damage: the movie is done, with a warning.
    err << "kesta-cli: " << file << ": warning: " << outcome.Warning << " (" << outcome.FramesDone << " of "
        << outcome.FrameTotal << " frames)\n";
  }
  if (!outcome.Error.empty()) {
    result.Failed = !result.TaskFailed;
    err << "kesta-cli: " << file << ": " << outcome.Error;
    if (outcome.Interrupted) err << " after " << outcome.FramesDone << " of " << outcome.FrameTotal << " frames";
    err << '\n';
  }
  if (!outcome.StoppedFolder.empty()) {
    err << "kesta-cli: " << file << ": the pages of this run are in " << outcome.StoppedFolder.string()
        << "; an earlier result was left as it was\n";
  }
  if (options.Open && outcome.Error.empty() && !outcome.ResultPath.empty()) OpenDocument(outcome.ResultPath);
  result.Err = err.str();
  std::ostringstream out;
  if (options.Json || !options.Archive.Report.empty()) {
    result.Report = FileReport(outcome, source);
    result.Report["skipped"] = nullptr;
  }
  if (options.Json) {
    // The report says it all, at the end.
  } else if (options.Plan && outcome.Scheduled) {
    PrintPlan(out, outcome, source);
  } else if (outcome.Error.empty() && !outcome.ResultPath.empty()) {
    out << file << ": " << outcome.ResultPath.string() << '\n';
  }
  result.Out = out.str();
  return result;
}

// Adds the file's report to the report file as soon as the file ends; a line
// that cannot be written fails the file, as its report is lost.
void AppendReportLine(ReportLines& lines, const std::string& file, FileResult& result) {
  try {
    lines.Append(result.Report, MovieIdentity(file));
  } catch (const Error& error) {
    result.Err += "kesta-cli: --report: " + std::string(error.what()) + "\n";
    result.TaskFailed = true;
  }
}

std::int32_t WorkerCount(const CliOptions& options, std::int32_t file_count) {
  const std::int32_t jobs = options.Jobs > 0 ? options.Jobs : UsableCores();
  return std::clamp(jobs, 1, std::max(file_count, 1));
}

// Movies side by side share the cores: each gets as many decoders at most.
std::int32_t MovieCores(std::int32_t workers) { return std::max(1, UsableCores() / workers); }

}  // namespace

int RunBatch(const CliOptions& options, std::ostream& out, std::ostream& err, ProgressDisplay::Style style,
             std::int32_t columns) {
  const auto file_count = static_cast<std::int32_t>(options.Files.size());
  ProgressDisplay progress(err, style, file_count, columns);
  OutputFolderClaims claims;
  nlohmann::ordered_json reports = nlohmann::ordered_json::array();
  bool failed = false;
  bool task_failed = false;
  std::int32_t skipped = 0;
  bool interrupted = false;
  const std::int32_t workers = WorkerCount(options, file_count);
  const std::int32_t movie_cores = MovieCores(workers);
  std::string wanted_list = options.Archive.ListDigest;
  for (char& c : wanted_list) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (!wanted_list.empty() && wanted_list != options.Archive.ListRead) {
    // Shares are positions in the list: taken from another list, they would miss and repeat movies.
    err << "kesta-cli: --files-from: the list changed since the job began: its BLAKE2b-256 is "
        << options.Archive.ListRead << ", not " << wanted_list
        << "; nothing was indexed (submit the job again for the list as it is now)\n";
    return kExitTaskFailed;
  }
  if (const std::string gaps = ConfinementGaps(); !gaps.empty()) err << "kesta-cli: warning: " << gaps << '\n';
  std::optional<ReportLines> report_lines;
  if (!options.Archive.Report.empty()) {
    try {
      report_lines.emplace(options.Archive.Report, options.Archive.ListRead);
    } catch (const Error& error) {
      err << "kesta-cli: --report: " << error.what() << '\n';
      return kExitUsage;
    }
  }

  // Files are taken in command-line order; each result is printed once every
  // earlier file has printed, so the output reads as if they ran one by one.
  std::mutex mutex;
  std::condition_variable claim_turn;
  std::vector<std::optional<FileResult>> results(static_cast<std::size_t>(file_count));
  // A file claims its output folder once the file before it has claimed its
  // own, so the folders (and the notes about them) are those of a run one by
  // one; the files analyse and decode side by side all the same.
  std::vector<char> claimed(static_cast<std::size_t>(file_count), 0);
  std::int32_t next_file = 0;
  std::int32_t next_to_print = 0;
  auto print_ready = [&] {
    while (next_to_print < file_count && results[static_cast<std::size_t>(next_to_print)]) {
      const FileResult& result = *results[static_cast<std::size_t>(next_to_print)];
      progress.Write(err, result.Err);
      progress.Write(out, result.Out);
      if (options.Json) reports.push_back(result.Report);
      failed = failed || result.Failed;
      task_failed = task_failed || result.TaskFailed;
      skipped += result.Skipped ? 1 : 0;
      interrupted = interrupted || result.Interrupted;
      results[static_cast<std::size_t>(next_to_print++)].reset();
    }
  };
  auto work = [&] {
    while (true) {
      std::int32_t index = 0;
      {
        // An interrupt stops every running file after its current frame and starts no other.
        std::lock_guard lock(mutex);
        if (next_file >= file_count || interrupted || InterruptRequested()) return;
        index = next_file++;
      }
      const auto earlier_claimed = [&, index] { return index == 0 || claimed[static_cast<std::size_t>(index - 1)] != 0; };
      const FolderTurn turn{[&] {
                              std::unique_lock lock(mutex);
                              claim_turn.wait(lock, earlier_claimed);
                            },
                            // A file that ends before its turn still marks itself only after the one before.
                            [&, index] {
                              {
                                std::unique_lock lock(mutex);
                                claim_turn.wait(lock, earlier_claimed);
                                claimed[static_cast<std::size_t>(index)] = 1;
                              }
                              claim_turn.notify_all();
                            }};
      FileResult result = IndexOne(options, index, movie_cores, claims, progress, turn);
      if (report_lines) AppendReportLine(*report_lines, options.Files[static_cast<std::size_t>(index)], result);
      std::lock_guard lock(mutex);
      results[static_cast<std::size_t>(index)] = std::move(result);
      print_ready();
    }
  };
  std::vector<std::jthread> helpers;
  for (std::int32_t k = 1; k < workers; ++k) helpers.emplace_back(work);
  work();
  helpers.clear();  // joins them

  if (options.Json) {
    const nlohmann::ordered_json document = {{"version", kVersionText}, {"files", reports}};
    out << document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
  }
  if (interrupted) return InterruptExitStatus();
  if (skipped == file_count && !options.Plan) {
    err << "kesta-cli: nothing to do: " << (file_count == 0 ? "no movies in this share" : "every movie is up to date")
        << '\n';
  }
  if (task_failed) return kExitTaskFailed;
  return failed ? kExitFailed : kExitIndexed;
}

}  // namespace kesta
