#include "render/TextFile.h"

#include "core/Error.h"
#include "graphics/AtomicFileWriter.h"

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
    file.Stream().write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.Commit();
  } catch (const Error& error) {
    throw Error("Cannot write \"" + path.string() + "\": " + error.what());
  }
}

}  // namespace kesta
