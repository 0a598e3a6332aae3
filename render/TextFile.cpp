/*
 * Builds CR LF text and replaces whole files, turning an Error from any step, Commit included,
 * into a CannotWrite that names the path.
 */
#include "render/TextFile.h"

#include "core/AtomicFileWriter.h"
#include "core/Error.h"

namespace kesta {

std::string JoinLinesCrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

void ReplaceFileContent(const std::filesystem::path& path, std::string_view bytes) {
  try {
    AtomicFileWriter file(path);
    WriteBytes(file.Stream(), bytes.data(), bytes.size());
    file.Commit();
  } catch (const Error& error) {
    // Exceptions of other types pass through unchanged.
    throw CannotWrite(path, error.what());
  }
}

}  // namespace kesta
