#pragma once

#include <filesystem>
#include <string>

namespace kesta {

struct XmlCheckResult {
  bool WellFormed = false;
  std::string Output;  // xmllint's messages
};

// Parses the file with xmllint (libxml2), which rejects any document that is not well-formed.
XmlCheckResult ParseXmlWithXmllint(const std::filesystem::path& file);

// The value of an XPath expression over the file, as xmllint prints it (without its final line feed).
std::string XpathValue(const std::filesystem::path& file, const std::string& expression);

}  // namespace kesta
