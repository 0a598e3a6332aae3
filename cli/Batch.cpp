#include "cli/Batch.h"

#include <ostream>

#include "cli/FileIndexer.h"
#include "cli/Interrupt.h"
#include "cli/JsonReport.h"
#include "cli/PlanText.h"
#include "core/Version.h"
#include "media/FileSource.h"
#include "render/OutputLocation.h"

namespace kesta {

int RunBatch(const CliOptions& options, std::ostream& out, std::ostream& err, ProgressDisplay::Style style,
             std::int32_t columns) {
  const auto file_count = static_cast<std::int32_t>(options.Files.size());
  ProgressDisplay progress(err, style, file_count, columns);
  TFileSource source;
  OutputFolderClaims claims;
  nlohmann::ordered_json reports = nlohmann::ordered_json::array();
  bool failed = false;
  bool interrupted = false;
  for (std::int32_t i = 0; i < file_count && !interrupted; ++i) {
    const std::string& file = options.Files[static_cast<std::size_t>(i)];
    progress.StartFile(i, file);
    const FileOutcome outcome = IndexFile(options, file, source, claims, progress);
    interrupted = outcome.Interrupted || InterruptRequested();
    for (const std::string& note : outcome.Notes) err << "kesta-cli: " << file << ": " << note << '\n';
    if (!outcome.Warning.empty()) {
      // The result holds the captures made before the damage, but the file was not indexed whole.
      failed = true;
      err << "kesta-cli: " << file << ": " << outcome.Warning << " (" << outcome.Positions.size() << " of "
          << outcome.FrameTotal << " frames)\n";
    }
    if (!outcome.Error.empty()) {
      failed = true;
      err << "kesta-cli: " << file << ": " << outcome.Error;
      if (outcome.Interrupted) err << " after " << outcome.Positions.size() << " of " << outcome.FrameTotal << " frames";
      err << '\n';
    }
    if (options.Json) {
      reports.push_back(FileReport(outcome, source));
    } else if (options.Plan && outcome.Scheduled) {
      PrintPlan(out, outcome, source);
    } else if (outcome.Error.empty() && !outcome.ResultPath.empty()) {
      out << file << ": " << outcome.ResultPath.string() << '\n';
    }
  }
  if (options.Json) {
    const nlohmann::ordered_json document = {{"version", kVersionText}, {"files", reports}};
    out << document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
  }
  if (interrupted) return InterruptExitStatus();
  return failed ? kExitFailed : kExitIndexed;
}

}  // namespace kesta
