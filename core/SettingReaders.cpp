/*
 * Reads settings as typed values: the id selects a table row, the row's key fetches the text, and
 * the text is converted and checked against the row. Each reader demands a matching form first, so
 * a wrong pairing of reader and setting fails at once.
 */
#include "core/SettingReaders.h"

#include <algorithm>

#include "core/Convert.h"
#include "core/Error.h"
#include "core/Format.h"
#include "core/Settings.h"

namespace kesta {
namespace {

// The row of Id, which must have the form the reader handles.
const SettingKey& KeyWithForm(SettingId id, ValueForm form) {
  const SettingKey& key = KeyOf(id);
  // Signals a mistake in the calling code, whatever the store contains.
  if (key.Form != form) throw Error("Setting " + std::string(key.Key) + " is read as the wrong kind of value");
  return key;
}

}  // namespace

bool ReadFlag(const TSettings& settings, SettingId id) {
  const SettingKey& key = KeyWithForm(id, ValueForm::CheckBox);
  return StrToInt(settings.ReadValue(key.Key)) != 0;
}

std::int32_t ReadNumber(const TSettings& settings, SettingId id) {
  const SettingKey& key = KeyWithForm(id, ValueForm::Edit);
  const std::int32_t value = StrToInt(settings.ReadValue(key.Key));
  // A stored 250 for Avoidance, limited to 1 to 100, is read as 100.
  return key.Range ? std::clamp(value, key.Range->Min, key.Range->Max) : value;
}

std::int32_t ReadItem(const TSettings& settings, SettingId id) {
  const SettingKey& key = KeyWithForm(id, ValueForm::ListBox);
  const std::int32_t value = StrToInt(settings.ReadValue(key.Key));
  // The sign is tested first, since a negative number cast to size_t would become huge.
  const bool is_item = value >= 0 && static_cast<std::size_t>(value) < key.Items.size();
  // For Renderer, -1 becomes the fallback 0.
  return is_item || key.Fallback.empty() ? value : StrToInt(key.Fallback);
}

std::uint32_t ReadColour(const TSettings& settings, SettingId id) {
  const SettingKey& key = KeyWithForm(id, ValueForm::Colour);
  return ColorValueFromText(settings.ReadValue(key.Key));
}

std::string ReadText(const TSettings& settings, SettingId id) {
  // Numeric fields share this form, so their text can also be read here, unclamped.
  const SettingKey& key = KeyWithForm(id, ValueForm::Edit);
  return settings.ReadValue(key.Key);
}

// Rejects what ReadNumber would clamp; both limits are allowed.
std::int32_t NumberWithin(std::string_view text, const IntRange& range) {
  const std::int32_t value = StrToInt(text);
  if (value < range.Min || value > range.Max) {
    throw Error(FormatText("%d is not within %d to %d", {value, range.Min, range.Max}));
  }
  return value;
}

}  // namespace kesta
