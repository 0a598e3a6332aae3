#include <algorithm>
#include <cstdio>

#include "app/InfoOptions.h"
#include "app/StartUp.h"

int main(int argc, char* argv[]) {
  // --help and --version answer before any window exists, so scripts, the
  // manual page's generator and a self-update's trial run need no display.
  if (const auto answer = kesta::InfoOptionAnswer({argv + std::min(argc, 1), argv + argc})) {
    std::fputs(answer->c_str(), stdout);
    return 0;
  }
  return kesta::RunKesta(argc, argv);
}
