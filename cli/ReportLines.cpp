#include "cli/ReportLines.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fmt/chrono.h>
#include <fmt/format.h>

#include "cli/JsonPath.h"
#include "cli/ReportMerge.h"
#include "core/AtomicFileWriter.h"
#include "core/Error.h"

namespace kesta {
namespace {

using Json = nlohmann::ordered_json;

// The first of the variables that is set, or null.
Json FirstSet(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (const char* value = std::getenv(name); value != nullptr && *value != '\0') return ReadableText(value);
  }
  return nullptr;
}

std::string NowText() {
  const auto now = std::chrono::system_clock::now();
  const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  return fmt::format("{:%Y-%m-%dT%H:%M:%S}.{:03d}Z", std::chrono::floor<std::chrono::seconds>(now), milliseconds);
}

std::string HostName() {
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) != 0) return "";
  return ReadableText(host);
}

}  // namespace

ReportLines::ReportLines(const std::filesystem::path& path, std::string list_digest)
    : path_(path), list_digest_(std::move(list_digest)) {
  descriptor_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (descriptor_ < 0) throw Error(CannotWriteText(path_, std::strerror(errno)));
  std::vector<std::string> problems;  // the merge names them; here a broken line only counts for nothing
  const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
  for (const Json& line : ReadReportFolder(folder, problems)) ++attempts_[MovieKeyOf(line)];
}

ReportLines::~ReportLines() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

void ReportLines::Append(Json report, const std::filesystem::path& movie) {
  PutPath(report, "movie", movie);
  report["time"] = NowText();
  report["host"] = HostName();
  // Slurm names the array job and the task; a Kubernetes Indexed Job gives the index, the pod its host name.
  report["job"] = FirstSet({"SLURM_ARRAY_JOB_ID", "SLURM_JOB_ID"});
  report["task"] = FirstSet({"SLURM_ARRAY_TASK_ID", "JOB_COMPLETION_INDEX"});
  report["list"] = list_digest_.empty() ? Json() : Json(list_digest_);
  report["attempt"] = ++attempts_[movie.native()];
  const std::string line = report.dump(-1, ' ', false, Json::error_handler_t::replace) + '\n';
  // One write: with O_APPEND the system places it whole at the end, whoever else appends.
  ssize_t written = 0;
  do {
    written = ::write(descriptor_, line.data(), line.size());
  } while (written < 0 && errno == EINTR);
  if (written < 0) throw Error(CannotWriteText(path_, std::strerror(errno)));
  if (static_cast<std::size_t>(written) != line.size()) throw Error(CannotWriteText(path_, "only part of a line was written"));
}

}  // namespace kesta
