#pragma once

#include <vector>

struct AVStream;

namespace kesta {

class MovieInput;

// The streams of a movie as a player plays them: cover pictures left out, and
// the one video stream a player shows, which Kesta describes and captures.
struct MovieStreams {
  // In the container's order, without cover pictures.
  std::vector<AVStream*> streams;
  // The video stream shown; null when the movie has none.
  AVStream* main_video = nullptr;
};

// Sorts the streams of an opened movie. A cover picture is a stream flagged as
// an attached picture, or a still-image stream (PNG, JPEG, BMP, GIF, ...)
// holding a single picture beside moving pictures or sound, as Matroska
// stores covers. The main video stream is the one FFmpeg's player
// would pick among the rest: the default stream not meant for the impaired,
// then the one of the highest bit rate, then the first. A file whose only
// pictures are still images (a picture file) keeps them. May read a few
// packets to count a still stream's pictures, and then seeks back to the
// start; throws FFmpegError when the input fails.
MovieStreams SortStreams(MovieInput& input);

}  // namespace kesta
