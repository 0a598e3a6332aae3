#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace kesta {

class TFrameRenderer;

// What a finished run of an output form leaves for the user to open.
enum class ResultKind {
  Files,    // a folder of frame files (collage pages carry thumbnails)
  Page,     // an HTML index page with its thumbnails
  Gallery,  // a gallery description with its thumbnails
  Track,    // a thumbnail track for web players with its sprites
  Nothing,  // the frames are composed and nothing is written
};

// One output form: everything the dialog, kesta-cli, completion and the
// renderer factory need to know about it.
struct OutputForm {
  std::string_view Name;      // the renderer's class
  std::int32_t Value;         // the stored "Renderer" value: the position of ListItem in the key's items
  std::string_view ListItem;  // the dialog's text, the key's item (core/PluggableItems.h); a leading ";" keeps the form out of the list
  std::string_view CliWord;   // the word of kesta-cli's --output; empty when not offered
  ResultKind Result;
  std::unique_ptr<TFrameRenderer> (*Create)();
};

// Every output form, in the order of their "Renderer" values.
std::span<const OutputForm> OutputForms();

// The form of a "Renderer" value; a value no row has gives the first row.
const OutputForm& OutputFormOf(std::int32_t value);

}  // namespace kesta
