/*
 * Appends JSON reports to a file, one per line, through a raw descriptor held from construction to
 * destruction, so that each line is a single system call without stream buffering.
 */
#include "cli/ReportLines.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/AtomicFileWriter.h"
#include "core/Error.h"

namespace kesta {

ReportLines::ReportLines(const std::filesystem::path& path) : path_(path) {
  descriptor_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (descriptor_ < 0) throw Error(CannotWriteText(path_, std::strerror(errno)));
}

ReportLines::~ReportLines() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

void ReportLines::Append(const nlohmann::ordered_json& report) {
  // Indent -1 keeps the object on one line, and invalid UTF-8 is replaced, where the default
  // handler would throw.
  const std::string line = report.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + '\n';
  // One write: with O_APPEND the system places it whole at the end, whoever else appends.
  ssize_t written = 0;
  // An interrupted call wrote nothing, so repeating it cannot duplicate the line.
  do {
    written = ::write(descriptor_, line.data(), line.size());
  } while (written < 0 && errno == EINTR);
  if (written < 0) throw Error(CannotWriteText(path_, std::strerror(errno)));
  // The rest is not sent in a second write, as another writer's line could land in between.
  if (static_cast<std::size_t>(written) != line.size()) throw Error(CannotWriteText(path_, "only part of a line was written"));
}

}  // namespace kesta
