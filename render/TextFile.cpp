#include "render/TextFile.h"

#include <cerrno>

#include "core/Error.h"
#include "graphics/AtomicFileWriter.h"
#include "graphics/SystemError.h"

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
    // The reason of a failed write is only known right after it: closing a
    // stream that already failed leaves errno unset.
    errno = 0;
    if (!file.Stream().write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
      throw Error(SystemErrorText("cannot write the file"));
    }
    file.Commit();
  } catch (const Error& error) {
    throw Error("Cannot write \"" + path.string() + "\": " + error.what());
  }
}

}  // namespace kesta
