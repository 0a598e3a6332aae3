/*
 * Holds one text per setting key in two parallel lists that share the order of the SettingKeys()
 * table. A key name is first turned into its table position, which then indexes both lists. Set
 * checks a text against the key's form before it changes anything, and Store later hands the whole
 * table to a TSettings. The check and the wording of AcceptedValues switch on the same Form, so a
 * new form needs a case in both.
 */
#include "cli/SettingTexts.h"

#include "cli/UsageError.h"
#include "core/Convert.h"
#include "core/Error.h"
#include "core/Format.h"
#include "core/SettingKeys.h"
#include "core/SettingReaders.h"

namespace kesta {
namespace {

// The position is the distance from the table's first entry, so FindSettingKey has to return a
// pointer into the very array that SettingKeys() exposes.
std::size_t KeyPosition(std::string_view key, std::string_view origin) {
  const SettingKey* found = FindSettingKey(key);
  if (found == nullptr) {
    throw UsageError(FormatText("%s: '%s' is not a setting key (kesta-cli --list-keys lists them)", {origin, key}));
  }
  return static_cast<std::size_t>(found - SettingKeys().data());
}

bool IsWholeNumber(std::string_view text) {
  try {
    StrToInt(text);
    return true;
  } catch (const Error&) {
    return false;
  }
}

bool IsAccepted(const SettingKey& key, std::string_view text) {
  switch (key.Form) {
    case ValueForm::CheckBox:
      return text == "0" || text == "1";
    case ValueForm::ListBox:
      // The order matters: StrToInt throws on text that is no number, so IsWholeNumber must come
      // first. With three items, "0" to "2" pass and "3" is refused.
      return IsWholeNumber(text) && StrToInt(text) >= 0 && static_cast<std::size_t>(StrToInt(text)) < key.Items.size();
    case ValueForm::Colour:
      try {
        ColorValueFromText(text);
        return !text.empty();
      } catch (const Error&) {
        return false;
      }
    case ValueForm::Edit:
      // An edit field without a range takes whatever it is given, the empty text included.
      if (!key.Range) return true;
      try {
        NumberWithin(text, *key.Range);
        return true;
      } catch (const Error&) {
        return false;
      }
  }
  return false;
}

}  // namespace

std::string AcceptedValues(const SettingKey& key) {
  switch (key.Form) {
    case ValueForm::CheckBox:
      return "0 or 1";
    case ValueForm::ListBox: {
      std::string items;
      // The index shown is the text to store. Items marked with ';' keep their number here and
      // IsAccepted takes them too.
      for (std::size_t i = 0; i < key.Items.size(); ++i) {
        std::string_view item = key.Items[i];
        if (item.starts_with(';')) item.remove_prefix(1);  // an item the dialog does not offer
        items += FormatText("%s%d %s", {items.empty() ? "" : ", ", static_cast<std::int32_t>(i), item});
      }
      return items;
    }
    case ValueForm::Colour:
      return "$ and 6 hexadecimal digits in the order blue, green, red";
    case ValueForm::Edit:
      if (key.Range) return FormatText("a whole number from %d to %d", {key.Range->Min, key.Range->Max});
      return "any text";
  }
  return {};
}

// Appending in table order keeps texts_[i] and given_[i] on the same key as SettingKeys()[i]; the
// other methods rely on this.
SettingTexts::SettingTexts() : given_(SettingKeys().size(), false) {
  for (const SettingKey& key : SettingKeys()) texts_.emplace_back(key.Default);
}

void SettingTexts::Set(std::string_view key, std::string_view text, std::string_view origin) {
  const std::size_t position = KeyPosition(key, origin);
  const SettingKey& entry = SettingKeys()[position];
  // Checking before the two assignments leaves the earlier text and the given mark untouched when
  // the new text is refused.
  if (!IsAccepted(entry, text)) {
    throw UsageError(FormatText("%s: %s='%s': %s takes %s", {origin, entry.Key, text, entry.Key, AcceptedValues(entry)}));
  }
  texts_[position] = std::string(text);
  given_[position] = true;
}

// An unknown key throws UsageError here as well, with nothing in front of the colon. The reference
// shows any text that a later Set stores for this key.
const std::string& SettingTexts::Get(std::string_view key) const { return texts_[KeyPosition(key, "")]; }

bool SettingTexts::Given(std::string_view key) const { return given_[KeyPosition(key, "")]; }

void SettingTexts::Store(TSettings& settings) const {
  settings.Clear();
  for (std::size_t i = 0; i < texts_.size(); ++i) {
    settings.Add(SettingKeys()[i].Key, texts_[i], SettingKeys()[i].Fallback);
  }
}

}  // namespace kesta
