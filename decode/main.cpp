// kesta-decode: the confined decoder. The program that indexes a movie starts
// it with the movie open on descriptor 3, the shared pictures on 4, requests
// on standard input and answers on standard output (media/DecoderProtocol.h).
// It confines itself before it reads a byte of the movie, then answers.
#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <string_view>

#include "core/Version.h"
#include "media/Confinement.h"
#include "media/DecoderServer.h"

namespace {

constexpr const char* kUsage =
    "Usage: kesta-decode [--memory-bytes N] [--cpu-seconds N] [--threads N] [--unconfined]\n"
    "The confined decoder of kesta and kesta-cli, which start it; it is not run by hand.\n"
    "It reads requests on standard input and the movie open on descriptor 3, and answers on\n"
    "standard output with the pictures in the shared memory on descriptor 4.\n\n"
    "  --memory-bytes N  address space it may map beyond its program (0: no limit)\n"
    "  --cpu-seconds N   processor time before the kernel ends it (0: no limit)\n"
    "  --threads N       decoder threads (0: one per core)\n"
    "  --unconfined      skip the confinement, to measure what it costs\n"
    "  --help            print this help\n"
    "  --version         print the version\n";

struct Arguments {
  kesta::DecoderConfinement Confinement;
  int Threads = 1;
  bool Confined = true;
};

Arguments ReadArguments(int argc, char** argv) {
  Arguments arguments;
  for (int i = 1; i < argc; ++i) {
    const std::string_view name = argv[i];
    const bool has_value = i + 1 < argc;
    if (name == "--help" || name == "--version") {
      std::cout << (name == "--help" ? kUsage : std::string(kesta::kVersionText) + "\n") << std::flush;
      _exit(0);
    }
    if (name == "--unconfined") {
      arguments.Confined = false;
    } else if (name == "--memory-bytes" && has_value) {
      arguments.Confinement.MemoryBytes = std::stoll(argv[++i]);
    } else if (name == "--cpu-seconds" && has_value) {
      arguments.Confinement.CpuSeconds = std::stoll(argv[++i]);
    } else if (name == "--threads" && has_value) {
      arguments.Threads = std::stoi(argv[++i]);
    } else {
      throw std::invalid_argument("unknown argument " + std::string(name));
    }
  }
  return arguments;
}

}  // namespace

int main(int argc, char** argv) {
  // _exit throughout: nothing is left to flush, and exit handlers (a leak
  // checker among them) would need what the confinement forbids.
  // Pictures of a movie's size are allocated and freed at every grab: kept in
  // the heap (never mapped apart, whatever their size) and not handed back
  // to the kernel, their pages are not faulted in and cleared again each
  // time. The address-space limit still holds them.
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
  try {
    const Arguments arguments = ReadArguments(argc, argv);
    if (arguments.Confined) kesta::ConfineDecoderProcess(arguments.Confinement);
    _exit(kesta::ServeDecoderRequests(arguments.Threads));
  } catch (const std::exception& error) {
    std::cerr << "kesta-decode: " << error.what() << std::endl;
    _exit(2);
  }
}
