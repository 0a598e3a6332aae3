#pragma once

#include "core/Version.h"

namespace kesta {

// What the executable's version information says of the program.
inline constexpr const char* kProductName = "Kesta Video Indexer";
inline constexpr const char* kInternalName = "Kesta";
inline constexpr const char* kLegalNotice = "Copyright (C) Orlanfield. All rights reserved.";
inline constexpr const char* kComments = "BETA";

}  // namespace kesta
