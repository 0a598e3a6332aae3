#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "media/Confinement.h"

namespace kesta {

// How a decoder is started.
struct DecoderLaunch {
  std::filesystem::path Program;
  int MovieFd = -1;  // the open movie; the decoder gets its own copy
  DecoderConfinement Confinement;
  int DecoderThreads = 1;
  bool Confined = true;
  // Extra arguments before the decoder's own (tests start other programs with the same launch).
  std::vector<std::string> Arguments;
};

// One decoder process: started by posix_spawn (never a fork of this
// multi-threaded program that then runs code), with its requests, answers,
// error text and shared pictures on descriptors of its own. Ending the object
// ends the process.
class DecoderProcess {
public:
  // Throws Error when the program cannot be started.
  explicit DecoderProcess(const DecoderLaunch& launch);
  ~DecoderProcess();
  DecoderProcess(const DecoderProcess&) = delete;
  DecoderProcess& operator=(const DecoderProcess&) = delete;

  // Sends a request; false when the decoder is gone (Receive then says why).
  bool Send(const std::vector<std::uint8_t>& request);
  // The next answer. Throws DecoderFailure when the decoder crashed, ran out of
  // memory or did not answer by the deadline (it is ended then: "took longer
  // than time_limit s"), Error when it could not confine itself.
  std::vector<std::uint8_t> Receive(std::chrono::steady_clock::time_point deadline, std::int64_t time_limit);

  // Send, or when the decoder is gone, throws what its end means.
  void Post(const std::vector<std::uint8_t>& request, std::int64_t time_limit);
  // Receive, and the ValueOf the answer.
  std::vector<std::uint8_t> Answer(std::chrono::steady_clock::time_point deadline, std::int64_t time_limit);
  // The value of an answer without its status byte; an error the decoder
  // answered is thrown with its text, as GrabFailed when it was one.
  static std::vector<std::uint8_t> ValueOf(std::vector<std::uint8_t> answer);

  // The shared pictures' size the requests ask for: at least bytes from now
  // on (it never shrinks). The decoder grows them as it reads the requests.
  void ReservePictures(std::uint64_t bytes);
  std::uint64_t PictureBytes() const { return wanted_bytes_; }
  // The shared pictures, mapped here for at least their first bytes (the
  // decoder must have answered a request that wanted them).
  const std::uint8_t* Pictures(std::uint64_t bytes);


  // Ends its requests: it answers what it was sent and exits by itself, so
  // several decoders told at once end side by side before each is waited for.
  void EndRequests();

  pid_t Pid() const { return pid_; }
  // What the decoder wrote on its standard error, the latest part.
  const std::string& ErrorText() const { return error_text_; }

private:
  // Waits for the ended process and throws what its end means.
  [[noreturn]] void ThrowEnd(std::int64_t time_limit);
  void DrainErrorText();
  // Ends it at once.
  void End();
  // Ends its requests and gives it a moment to exit by itself (then ends it),
  // and traces what it wrote on its standard error.
  void Finish();

  pid_t pid_ = -1;
  int requests_ = -1;
  int answers_ = -1;
  int errors_ = -1;
  int pictures_fd_ = -1;
  std::uint8_t* pictures_ = nullptr;
  std::uint64_t mapped_bytes_ = 0;
  std::uint64_t wanted_bytes_ = 0;
  std::string error_text_;
  bool reaped_ = false;
  int status_ = 0;
};

// The decoder program: KESTA_DECODE_PROGRAM when set, else kesta-decode beside
// the running program, in the build tree when the program runs from it, then
// in the install prefix.
std::filesystem::path DecoderProgram();

}  // namespace kesta
