#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>

#include "cli/CommandLine.h"
#include "core/SettingKeys.h"
#include "graphics/Bitmap32.h"
#include "graphics/ImageFile.h"
#include "graphics/ImageTypes.h"
#include "render/OutputForms.h"
#include "render/RendererBase.h"
#include "render/RendererSettings.h"
#include "support/SettingsBuilder.h"

// Every output form and image type is reachable from every place a user or
// the program picks one: the stored value and the dialog's list (the setting
// key's items), kesta-cli's word, its help and completion, and the factory.
// A row forgotten in one of those places fails here, not as a bad read later.

namespace kesta {
namespace {

std::string Answer(const std::string& option) {
  std::ostringstream out;
  EXPECT_FALSE(ParseCommandLine({option}, out).has_value());
  return out.str();
}

// The line of `--completion-words` for Option: "--output words files html ...".
std::string CompletionLine(const std::string& option) {
  std::istringstream lines(Answer("--completion-words"));
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(option + " ")) return line + " ";
  }
  return "";
}

std::string StoredBy(const std::string& option, std::string_view word, const std::string& key) {
  std::ostringstream out;
  const auto options = ParseCommandLine({option, std::string(word), "m.avi"}, out);
  return options ? options->Settings.Get(key) : "no options";
}

std::string DynamicTypeName(const TFrameRenderer& renderer) {
  int status = 0;
  const std::unique_ptr<char, decltype(&std::free)> name(
      abi::__cxa_demangle(typeid(renderer).name(), nullptr, nullptr, &status), &std::free);
  return status == 0 ? name.get() : "";
}

TEST(PluggableTables, EveryOutputFormIsReachableFromEveryPlace) {
  const auto items = KeyOf(SettingId::Renderer).Items;
  ASSERT_EQ(OutputForms().size(), items.size()) << "one row per item of the \"Renderer\" key";
  const std::string help = Answer("--help");
  const std::string completion = CompletionLine("--output");
  for (const OutputForm& form : OutputForms()) {
    SCOPED_TRACE(form.Name);
    EXPECT_EQ(items[static_cast<std::size_t>(form.Value)], form.ListItem);
    EXPECT_EQ(DynamicTypeName(*TFrameRenderer::CreateRenderer(form.Value)), "kesta::" + std::string(form.Name));
    // The dialog offers exactly the forms kesta-cli has a word for.
    EXPECT_EQ(form.ListItem.starts_with(';'), form.CliWord.empty());
    if (form.CliWord.empty()) continue;
    EXPECT_EQ(StoredBy("--output", form.CliWord, "Renderer"), std::to_string(form.Value));
    EXPECT_NE(help.find(std::string(form.CliWord)), std::string::npos);
    EXPECT_NE(completion.find(" " + std::string(form.CliWord) + " "), std::string::npos) << completion;
  }
}

TEST(PluggableTables, EveryImageTypeIsReachableFromEveryPlace) {
  // The first bytes of the types' files, from the formats' own definitions.
  const std::map<std::string_view, std::string> signatures = {
      {"JPEG", "\xFF\xD8\xFF"}, {"PNG", "\x89PNG\r\n\x1A\n"}, {"GIF", "GIF8"}};
  const auto items = KeyOf(SettingId::FileType).Items;
  ASSERT_EQ(ImageTypes().size(), items.size()) << "one row per item of the \"FileType\" key";
  const std::string help = Answer("--help");
  const std::string completion = CompletionLine("--type");
  Bitmap32 picture(5, 3, 0xFF336699u);
  picture.SetPixel(4, 2, 0xFFFFFFFFu);
  for (std::size_t value = 0; value < ImageTypes().size(); ++value) {
    const ImageType& type = ImageTypes()[value];
    SCOPED_TRACE(type.Name);
    EXPECT_EQ(items[value], type.ListItem);
    EXPECT_EQ(StoredBy("--type", type.CliWord, "FileType"), std::to_string(value));
    EXPECT_NE(help.find(std::string(type.CliWord)), std::string::npos);
    EXPECT_NE(completion.find(" " + std::string(type.CliWord) + " "), std::string::npos) << completion;
    const RendererSettings settings = RendererSettings::Read(SettingsWith({{"FileType", std::to_string(value)}}));
    EXPECT_EQ(settings.FileExt, type.Extension);
    // The extension picks the type's encoder, in any letter case.
    std::string upper(type.Extension);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const EncodedImage image = EncodeImage(picture, "frame" + upper, 90);
    ASSERT_FALSE(image.failure);
    std::ostringstream own;
    type.Encode(picture, 90, own);
    EXPECT_EQ(image.bytes, own.str());
    // The types whose formats are defined elsewhere start as their definitions say.
    if (signatures.contains(type.Name)) {
      EXPECT_TRUE(image.bytes.starts_with(signatures.at(type.Name)));
    }
  }
}

}  // namespace
}  // namespace kesta
