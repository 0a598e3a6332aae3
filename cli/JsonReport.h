#pragma once

#include <nlohmann/json.hpp>

#include "cli/FileIndexer.h"

namespace kesta {

class TFileSource;

// One file of the JSON report: "file", "facts" (the source's texts and facts,
// null when the file was never analysed), "schedule" (null when none was
// fixed; with blank frames skipped, "moved" lists each capture that left a
// blank frame: "capture", "blank_frame", "blank_time", and "blank_kept" the
// numbers of the captures that stayed blank because no frame within reach
// was not), "output" (null for a
// plan or when no output folder was left: "folder", "result", "files" written,
// "failures" with "path" and "reason", and "stopped_folder", the folder a
// stopped or failed run kept its pages in, or null), "error" (null or the
// message), "warning" (null or what the user should know though the movie was
// indexed) and "status": "done", "done with a warning", "failed", "stopped" or
// "planned". Source must still hold this file's analysis.
nlohmann::ordered_json FileReport(const FileOutcome& outcome, const TFileSource& source);

}  // namespace kesta
