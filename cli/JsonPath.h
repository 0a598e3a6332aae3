#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace kesta {

// File names in reports and records, byte for byte. Key holds the name as text:
// exactly when its bytes are UTF-8, otherwise with U+FFFD for each byte that is
// not, for people to read. Then Key + "_bytes" holds the name's bytes in base64
// (RFC 4648, with padding), so that it maps back to the file.
void PutPath(nlohmann::ordered_json& object, std::string_view key, const std::filesystem::path& path);

// The name PutPath stored under Key: from Key + "_bytes" when there is one;
// empty when neither is there or the base64 is broken.
std::filesystem::path GetPath(const nlohmann::ordered_json& object, std::string_view key);

// Text as UTF-8, each byte that does not start a well-formed sequence as U+FFFD.
std::string ReadableText(std::string_view text);

}  // namespace kesta
