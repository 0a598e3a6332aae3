#pragma once

#include <iosfwd>

#include "cli/FileIndexer.h"

namespace kesta {

class TFileSource;

// Prints what --plan found for one analysed file: its facts and its capture schedule.
void PrintPlan(std::ostream& out, const FileOutcome& outcome, const TFileSource& source);

}  // namespace kesta
