#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace kesta {

// Opens a document, folder or page with the desktop's default program and does
// not wait for it. The shell's result is ignored. Tests replace the opener.
void OpenDocument(const std::filesystem::path& file_name);
using DocumentOpener = std::function<void(const std::filesystem::path&)>;
// Installs an opener and returns the previous one; an empty opener restores the default.
DocumentOpener SetDocumentOpener(DocumentOpener opener);

// Sends "Kesta." + sender class name + "." + message (or "Kesta." + message
// without a sender) to the debug sink: stderr when KESTA_DEBUG is set, by default.
void DebugTrace(std::string_view message, std::string_view sender_class = {});
using DebugTraceSink = std::function<void(const std::string&)>;
// Installs a sink and returns the previous one; an empty sink restores the default.
DebugTraceSink SetDebugTraceSink(DebugTraceSink sink);

// The special folders the output location names.
std::filesystem::path DesktopFolder();
std::filesystem::path DocumentsFolder();
std::filesystem::path TempFolder();

// The memory the program holds in RAM now, in bytes; 0 where it cannot be told.
std::int64_t ResidentMemoryBytes();

}  // namespace kesta
