#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kesta {

// The command-line arguments, in order. Start-up appends them; the batch reads them.
std::vector<std::string>& ParamList();

// Round(Value * Percent / 100), halves to even.
std::int32_t PercentOf(std::int32_t value, double percent);

// "1 file", "0 files", "3 valid files".
std::string PluralText(std::int64_t number, std::string_view name);

// "1.50 KB", "1024 Bytes": GB, MB and KB above their thresholds, bytes otherwise.
std::string SizeText(std::int64_t size);

// Every blank replaced by the digit 0.
std::string SpacesToZeros(std::string_view text);

// Name with the platform's path separator appended; "./" (".\" on Windows) for a blank name.
std::string FolderPath(std::string_view name);

// Value right-aligned in Width characters and zero filled; longer texts stay whole.
std::string ZeroPadded(std::int32_t width, std::int64_t value);

// Position of the first item equal to Text (case-insensitive), -1 when none.
std::int32_t ComboIndex(const std::vector<std::string>& items, std::string_view text);

// ComboIndex as decimal text; "-1" on any failure.
std::string ComboIndexText(const std::vector<std::string>& items, std::string_view text);

// A div B rounded up; defined for A >= 0 and B > 0.
std::int32_t CeilDiv(std::int32_t a, std::int32_t b);

// Deletes every item after the first whose text starts with ';'. A null list is left alone.
void RemoveDisabledItems(std::vector<std::string>* list);

}  // namespace kesta
