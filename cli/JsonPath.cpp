/*
 * Stores paths in JSON without losing bytes that are not UTF-8. PutPath writes the readable form
 * and adds base64 only when that form differs from the name; GetPath prefers the base64, so a
 * stored name comes back exactly.
 */
#include "cli/JsonPath.h"

#include <sodium.h>

#include "core/Utf8.h"

namespace kesta {
namespace {

constexpr int kBase64 = sodium_base64_VARIANT_ORIGINAL;

std::string Base64(std::string_view bytes) {
  // The encoded length counts the NUL: 3 bytes give 4 characters plus 1.
  std::string text(sodium_base64_ENCODED_LEN(bytes.size(), kBase64), '\0');
  sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    kBase64);
  text.pop_back();  // the terminating NUL
  return text;
}

std::optional<std::string> FromBase64(std::string_view text) {
  // Room enough for any tail: 8 characters get 9 bytes and decode to at most 6.
  std::string bytes(text.size() / 4 * 3 + 3, '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  // Given an end pointer, libsodium accepts trailing characters and only reports where it stopped,
  // so the comparison rejects them.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(), text.size(),
                        nullptr, &length, &end, kBase64) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  bytes.resize(length);
  return bytes;
}

}  // namespace

std::string ReadableText(std::string_view text) {
  std::string readable;
  readable.reserve(text.size());
  ForEachCodePoint(text, [&readable](char32_t code_point) { AppendUtf8(readable, code_point); });
  return readable;
}

void PutPath(nlohmann::ordered_json& object, std::string_view key, const std::filesystem::path& path) {
  const std::string& bytes = path.native();
  const std::string readable = ReadableText(bytes);
  object[std::string(key)] = readable;
  // A name that really contains U+FFFD is unchanged by ReadableText and needs no second key.
  if (readable != bytes) object[std::string(key) + "_bytes"] = Base64(bytes);
}

std::filesystem::path GetPath(const nlohmann::ordered_json& object, std::string_view key) {
  if (const auto bytes = object.find(std::string(key) + "_bytes"); bytes != object.end() && bytes->is_string()) {
    // Broken base64 gives an empty path, not the readable text, which could name a different file.
    return std::filesystem::path(FromBase64(bytes->get<std::string>()).value_or(std::string()));
  }
  const auto text = object.find(std::string(key));
  return text != object.end() && text->is_string() ? std::filesystem::path(text->get<std::string>())
                                                    : std::filesystem::path();
}

}  // namespace kesta
