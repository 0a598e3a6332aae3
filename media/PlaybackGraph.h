#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "media/MediaDetector.h"

namespace kesta {

class MovieInput;

// Opens (and closes again) a decoder for every playable stream of the input,
// which proves it can be played; throws FFmpegError when one cannot be opened.
PlaybackFacts PlaybackFactsOf(MovieInput& input);

// The playback graph of a movie: rendering a file opens its demuxer and a
// decoder for every stream, which proves the movie can be played. It shows
// nothing; Run, Pause and Stop only change its state.
class PlaybackGraph {
public:
  enum class TimeFormat { MediaTime, Frame };
  enum class State { Stopped, Paused, Running };

  PlaybackGraph();
  ~PlaybackGraph();
  PlaybackGraph(const PlaybackGraph&) = delete;
  PlaybackGraph& operator=(const PlaybackGraph&) = delete;

  bool Active() const { return active_; }
  // Deactivating releases whatever the graph holds.
  void SetActive(bool active);
  // Releases the rendered file; nothing happens while the graph is not active.
  void ClearGraph();
  // Renders the file through the detector of the file (in this process when
  // null); returns 0, or 1 when the graph is not active. A file that cannot be
  // played throws kesta::Error with FFmpeg's text and code: "<text> ($<code>).".
  std::uint32_t RenderFile(const std::filesystem::path& file_name, TMediaDetector* detector = nullptr);
  // True when positions of the rendered file can be given in that format.
  bool SetTimeFormat(TimeFormat format);

  bool Run() { return ChangeState(State::Running); }
  bool Pause() { return ChangeState(State::Paused); }
  bool Stop() { return ChangeState(State::Stopped); }
  State CurrentState() const { return state_; }

private:
  bool ChangeState(State state);

  bool active_ = false;
  State state_ = State::Stopped;
  std::optional<PlaybackFacts> rendered_;
};

}  // namespace kesta
