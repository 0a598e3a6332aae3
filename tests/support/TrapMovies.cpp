/*
 * Makes movies with awkward time stamps, starts or stated lengths, and reads back through ffprobe
 * what they hold. Each derives from a numbered 150-frame source, changed by ffmpeg, cat or dd, or
 * by patching bytes in place. The results stay in the shared movie folder and are made only when
 * their file does not exist yet. The table at the end joins each maker with a check that its
 * peculiarity is really in the file. PlayedStarts and FrameAt turn raw stamps into a continuous
 * timeline and find the picture shown at a time on it.
 */
#include "support/TrapMovies.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "support/CommandOutput.h"
#include "support/MovieFolder.h"

namespace kesta::testing {
namespace fs = std::filesystem;
namespace {

// Single quotes keep names with spaces, such as "two cells.mpg", in one piece for the shell. The
// path itself must not contain a single quote.
std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The numbered source: 6 s of 320 x 240 frames at 25 a second, a keyframe every 25.
fs::path Source(const std::string& preset) {
  TestMovieOptions options = TestMoviePreset(preset);
  options.width = 320;
  options.height = 240;
  options.rate_numerator = 25;
  options.rate_denominator = 1;
  options.frame_count = 150;
  options.keyframe_interval = 25;
  options.audio_codec.clear();
  // The preset is part of the cached name, so each container gets its own source with the same 150
  // pictures.
  return MovieFolder::Shared().Movie("timeline_source_" + preset, options);
}

// Re-encodes the numbered source with a filter, every picture kept at the time the filter gives it.
// `out`, made on first use by a shell command that ends with where it writes (its quoted name is appended).
fs::path Made(const fs::path& out, const std::string& command) {
  // The file name alone decides whether the command runs, so two different movies must never share
  // a name.
  if (!fs::exists(out)) Run(command + Quoted(out));
  return out;
}

fs::path Reencoded(const std::string& name, const std::string& filter, const std::string& codec) {
  // Passthrough stops ffmpeg from duplicating or dropping pictures to even out the rate, which
  // would undo the filter. The time base of 1/6000 s holds the filters' steps exactly: 1/30 s is
  // 200 ticks, 1/60 s is 100, and a jitter of 0.3/25 s is 72.
  return Made(MovieFolder::Shared().Path() / name, "ffmpeg -nostdin -v error -y -i " + Quoted(Source("mp4")) + " -vf \"" +
                                                       filter + "\" -fps_mode passthrough -enc_time_base:v 1:6000 -an " +
                                                       codec + " ");
}

// Byte offset of the first `needle` at or after `from`; npos when none.
std::size_t Find(const std::string& bytes, const std::string& needle, std::size_t from = 0) {
  return bytes.find(needle, from);
}

// Starts at the highest byte, at + 7, and shifts down to the lowest: B8 0B followed by six zero
// bytes gives 3000. The caller makes sure that eight bytes are there.
std::uint64_t ReadLittle(const std::string& bytes, std::size_t at) {
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}

void WriteLittle(std::string& bytes, std::size_t at, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}

// An ASF whose header claims its play takes `claimed` seconds (the file
// properties' play and send durations, in 100 ns units after the preroll).
fs::path AsfClaiming(double claimed) {
  const fs::path out = MovieFolder::Shared().Path() / "header claims less.wmv";
  if (fs::exists(out)) return out;
  std::string bytes = Bytes(Source("wmv"));
  // The explicit length is needed because the identifier contains a zero byte, at which a plain C
  // string would end. The offsets 64, 72 and 80 below count from the start of this identifier.
  const std::string file_properties("\xA1\xDC\xAB\x8C\x47\xA9\xCF\x11\x8E\xE4\x00\xC0\x0C\x20\x53\x65", 16);
  const std::size_t at = Find(bytes, file_properties);
  if (at == std::string::npos) return {};
  const std::uint64_t preroll_ms = ReadLittle(bytes, at + 80);
  // The stored durations include the preroll, given in milliseconds. A claim of 4 s with a preroll
  // of 3000 ms is written as (4 + 3) * 1e7 = 70000000.
  const auto duration = static_cast<std::uint64_t>((claimed + static_cast<double>(preroll_ms) / 1000) * 1e7);
  WriteLittle(bytes, at + 64, duration);
  WriteLittle(bytes, at + 72, duration);
  WriteBytes(out, bytes);
  return out;
}

// Moves the big-endian number of `length` bytes at `at` back by `shift`, when it is `from` or more.
bool MoveBack(std::string& bytes, std::size_t at, int length, std::int64_t from, std::int64_t shift) {
  std::int64_t value = 0;
  for (int i = 0; i < length; ++i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
  if (value < from) return false;
  std::int64_t moved = value - shift;
  for (int i = length - 1; i >= 0; --i, moved >>= 8) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(moved & 0xFF);
  return true;
}

// A Matroska whose cluster time stamps start again at 0 half-way through:
// the clusters from `from_ms` on are moved back by their first one's time;
// with `cues_too` its index (the cue points) holds the restarted stamps as well.
fs::path MatroskaRestarting(double from_seconds, bool cues_too) {
  const fs::path out = MovieFolder::Shared().Path() / (cues_too ? "stamps and cues restart.mkv" : "stamps restart.mkv");
  if (fs::exists(out)) return out;
  const fs::path plain = MovieFolder::Shared().Path() / "stamps plain.mkv";
  // Small clusters (one keyframe each) so the restart falls between two of them.
  Run("ffmpeg -nostdin -v error -y -i " + Quoted(Source("mp4")) +
      " -c copy -write_crc32 0 -cluster_time_limit 1000 -cluster_size_limit 100000 " + Quoted(plain));
  // The patching below relies on the options above: without checksums, no CRC element stands in
  // front of a cluster's time stamp, and no checksum goes stale when that stamp changes.
  std::string bytes = Bytes(plain);
  const std::string cluster("\x1F\x43\xB6\x75", 4);
  std::int64_t shift = -1;
  for (std::size_t at = Find(bytes, cluster); at != std::string::npos; at = Find(bytes, cluster, at + 4)) {
    std::size_t p = at + 4;
    const auto first = static_cast<std::uint8_t>(bytes[p]);
    // The position of the first set bit gives the width of the cluster's size field: 0x80 means
    // one byte, 0x40 two, 0x01 eight. The time stamp element is expected right after that field.
    int size_length = 1;
    while (size_length <= 8 && (first & (0x80 >> (size_length - 1))) == 0) ++size_length;
    p += static_cast<std::size_t>(size_length);
    // The four ID bytes can also turn up inside picture data; a match not followed by a time stamp
    // element is passed over.
    if (static_cast<std::uint8_t>(bytes[p]) != 0xE7) continue;
    const int length = static_cast<std::uint8_t>(bytes[p + 1]) & 0x7F;
    std::int64_t value = 0;
    for (int i = 0; i < length; ++i) value = value << 8 | static_cast<std::uint8_t>(bytes[p + 2 + static_cast<std::size_t>(i)]);
    if (value < static_cast<std::int64_t>(from_seconds * 1000)) continue;
    // The first cluster at or after the limit sets the shift for all later ones. Clusters at 3000,
    // 4000 and 5000 ms become 0, 1000 and 2000, so their spacing survives and only the clock
    // restarts.
    if (shift < 0) shift = value;
    MoveBack(bytes, p + 2, length, shift, shift);
  }
  // Each cue point: its ID (BB), a one-byte size, then its time (B3, a one-byte size, the value).
  const std::size_t cues = bytes.rfind(std::string("\x1C\x53\xBB\x6B", 4));
  int cues_moved = 0;
  for (std::size_t at = cues; cues_too && shift >= 0 && at != std::string::npos; at = Find(bytes, "\xBB", at + 1)) {
    const auto size = static_cast<std::uint8_t>(bytes[at + 3]);
    // Size bytes 0x81 to 0x88 stand for values of one to eight bytes. The test also weeds out BB
    // bytes that do not begin a cue point.
    if (static_cast<std::uint8_t>(bytes[at + 2]) == 0xB3 && size > 0x80 && size <= 0x88) {
      cues_moved += MoveBack(bytes, at + 4, size & 0x7F, shift, shift) ? 1 : 0;
    }
  }
  if (cues_too && cues_moved == 0) return {};  // no index of restarted stamps: no trap
  WriteBytes(out, bytes);
  return out;
}

// What ffprobe says of the first video stream and the file: their stated durations ("N/A" when none).
std::string StatedDurations(const fs::path& movie) {
  return CommandOutput("ffprobe -v error -select_streams v:0 -show_entries stream=duration:format=duration -of csv=p=0 " +
                       Quoted(movie));
}

// Uses the same limits as PlayedStarts: a step back, or a gap of more than 10 s, counts as a jump.
bool ClockJumps(const fs::path&, const std::vector<double>& raw) {
  for (std::size_t i = 1; i < raw.size(); ++i) {
    if (raw[i] < raw[i - 1] || raw[i] > raw[i - 1] + 10) return true;
  }
  return false;
}

// Its first picture is a second or more into the source.
bool StartsLate(const fs::path&, const std::vector<double>& raw) { return raw.front() > ProbedTimes(Source("ts")).front() + 1.0; }

// A missing duration is printed without digits, so one digit anywhere means that the stream or the
// file states a length.
bool NoLength(const fs::path& movie, const std::vector<double>&) {
  return StatedDurations(movie).find_first_of("0123456789") == std::string::npos;
}

// Holds each gap against the first one. The 2 ms margin absorbs the rounding of stamps to whole
// milliseconds, where 1/30 s comes out as 33 or 34 ms; a change to 15 a second, a gap of about 67
// ms, still counts.
bool Uneven(const fs::path&, const std::vector<double>& raw) {
  for (std::size_t i = 2; i < raw.size(); ++i) {
    if (std::abs((raw[i] - raw[i - 1]) - (raw[1] - raw[0])) > 0.002) return true;
  }
  return false;
}

bool ClaimsFourSeconds(const fs::path& movie, const std::vector<double>&) {
  return StatedDurations(movie).find("4.0") != std::string::npos;
}

// Its first packet is shown before 0: an edit list starts the movie after it.
bool EditedStart(const fs::path& movie, const std::vector<double>& raw) {
  const std::string first = CommandOutput("ffprobe -v error -select_streams v:0 -read_intervals %+#1 -show_entries "
                                          "packet=pts_time -of csv=p=0 " + Quoted(movie));
  // The minus sign shows a packet stamped before 0, while the first decoded picture must start at
  // 0 or later.
  return raw.front() >= 0 && first.find('-') != std::string::npos;
}

bool TwoPictures(const fs::path&, const std::vector<double>& raw) { return raw.size() == 2; }

std::int64_t Same(std::size_t i) { return static_cast<std::int64_t>(i); }
// For two copies of the source in a row: picture 149 is source frame 149, and picture 150 is
// source frame 0 again.
std::int64_t Twice(std::size_t i) { return static_cast<std::int64_t>(i % 150); }

}  // namespace

namespace {

// ffprobe's frames of the first video stream that carry a time, in display order.
std::vector<nlohmann::json> TimedFrames(const fs::path& movie) {
  const std::string json = CommandOutput("ffprobe -v error -select_streams v:0 -show_entries "
                                         "frame=key_frame,pts_time,best_effort_timestamp_time -of json " + Quoted(movie));
  std::vector<nlohmann::json> frames;
  if (json.empty()) return frames;
  for (const nlohmann::json& frame : nlohmann::json::parse(json).value("frames", nlohmann::json::array())) {
    if (frame.contains("pts_time") || frame.contains("best_effort_timestamp_time")) frames.push_back(frame);
  }
  return frames;
}

}  // namespace

// The stamps stay as the file has them, not shifted to start at 0, since the checks look for jumps
// and late starts in them.
std::vector<double> ProbedTimes(const fs::path& movie) {
  std::vector<double> times;
  for (const nlohmann::json& frame : TimedFrames(movie)) {
    const char* field = frame.contains("pts_time") ? "pts_time" : "best_effort_timestamp_time";
    times.push_back(std::stod(frame.at(field).get<std::string>()));
  }
  return times;
}

std::vector<bool> ProbedKeyframes(const fs::path& movie) {
  std::vector<bool> keys;
  for (const nlohmann::json& frame : TimedFrames(movie)) keys.push_back(frame.value("key_frame", 0) == 1);
  return keys;
}

// Adds up the gaps between stamps, and replaces a negative gap or one above 10 s by the gap before
// it. Stamps 3605.92, 3605.96, 100.00, 100.04 give starts 0, 0.04, 0.08, 0.12. The initial 0.04,
// one frame at 25 a second, serves when the very first gap is already a jump.
std::vector<double> PlayedStarts(const std::vector<double>& raw) {
  std::vector<double> starts;
  double last_gap = 0.04;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (i == 0) {
      starts.push_back(0);
      continue;
    }
    double gap = raw[i] - raw[i - 1];
    if (gap < 0 || gap > 10) gap = last_gap;
    last_gap = gap;
    starts.push_back(starts.back() + gap);
  }
  return starts;
}

// The last picture that started at or before the time: with starts 0, 0.04 and 0.08, a time of
// 0.05 gives 1. A time past the end gives the last picture, and an empty list gives 0. The small
// tolerance keeps a time equal to a start from falling to the picture before through rounding.
std::size_t FrameAt(const std::vector<double>& starts, double seconds) {
  std::size_t frame = 0;
  while (frame + 1 < starts.size() && starts[frame + 1] <= seconds + 1e-6) ++frame;
  return frame;
}

// The makers are lambdas, so building the table encodes nothing. They capture the folder and the
// command prefix by copy because they outlive this function's locals.
std::vector<TrapMovie> TrapMovies() {
  const fs::path folder = MovieFolder::Shared().Path();
  const std::string ffmpeg = "ffmpeg -nostdin -v error -y -i ";
  return {
      {"two transport streams joined, the clock jumping from 1 h back to 100 s",
       [=] {
         const std::string in = Quoted(Source("ts"));
         const std::string first = Quoted(folder / "first.ts");
         const std::string second = Quoted(folder / "second.ts");
         // Both parts are copies of the same source with different clock offsets. The command ends
         // in "> " so that the file name Made appends becomes the target of cat.
         return Made(folder / "joined.ts", ffmpeg + in + " -c copy -output_ts_offset 3600 -f mpegts " + first + " && " +
                                               ffmpeg + in + " -c copy -output_ts_offset 100 -f mpegts " + second +
                                               " && cat " + first + " " + second + " > ");
       },
       Twice, ClockJumps},
      {"a program stream whose stamps start again at its second cell",
       [=] { return Made(folder / "two cells.mpg", "cat " + Quoted(Source("mpg")) + " " + Quoted(Source("mpg")) + " > "); },
       Twice, ClockJumps},
      {"a transport stream cut mid-GOP",
       [=] {
         // Counting in whole packets of 188 bytes keeps the cut on a packet boundary. Skipping
         // three tenths of them drops the opening keyframe and well over a second of pictures.
         const std::uintmax_t packets = fs::file_size(Source("ts")) / 188;
         return Made(folder / "cut mid-GOP.ts",
                     "dd status=none bs=188 skip=" + std::to_string(packets * 3 / 10) + " if=" + Quoted(Source("ts")) + " of=");
       },
       nullptr, StartsLate},
      {"a MOV whose edit list starts it mid-group",
       [=] { return Made(folder / "edit list.mov", "ffmpeg -nostdin -v error -y -ss 1.3 -i " + Quoted(Source("mp4")) + " -c copy "); },
       nullptr, EditedStart},
      {"a live WebM written through a pipe",
       [=] {
         // A pipe cannot be rewound, so the muxer has no way to fill in the duration once the
         // stream ends.
         return Made(folder / "live.webm",
                     ffmpeg + Quoted(Source("mp4")) + " -an -c:v libvpx -b:v 2M -g 25 -f webm -live 1 - | cat > ");
       },
       Same, NoLength},
      {"jittered stamps of a phone",
       [] { return Reencoded("jittered.mkv", "setpts=(N+0.3*mod(N\\,3))/(25*TB)", "-c:v libx264 -preset ultrafast -g 25"); },
       Same, Uneven},
      {"a rate that goes from 30 to 15 to 60",
       [] {
         // Frames 0 to 59 fill 0 to 2 s, frames 60 to 89 fill 2 to 4 s, and frames 90 to 149 fill
         // 4 to 5 s. A track time scale of 600 holds all three steps exactly, as 20, 40 and 10
         // ticks. The backslashes keep the filter parser from taking the commas as separators
         // between filters.
         return Reencoded("thirty fifteen sixty.mp4",
                          "setpts=if(lt(N\\,60)\\,N/30\\,if(lt(N\\,90)\\,2+(N-60)/15\\,4+(N-90)/60))/TB",
                          "-c:v libx264 -preset ultrafast -g 25 -video_track_timescale 600");
       },
       Same, Uneven},
      {"a rate that goes from 30 to 15 to 60, in Matroska",
       [] {
         return Reencoded("thirty fifteen sixty, matroska.mkv",
                          "setpts=if(lt(N\\,60)\\,N/30\\,if(lt(N\\,90)\\,2+(N-60)/15\\,4+(N-90)/60))/TB",
                          "-c:v libx264 -preset ultrafast -g 25");
       },
       Same, Uneven},
      {"a screen recording in bursts every 3 s",
       [] {
         // Ten pictures 1/30 s apart, then a pause: frame 9 is at 0.3 s and frame 10 at 3 s. The
         // gap of 2.7 s is below the 10 s limit, so PlayedStarts keeps it.
         return Reencoded("bursts.mkv", "setpts=(floor(N/10)*3+mod(N\\,10)/30)/TB", "-c:v libx264 -preset ultrafast -g 25");
       },
       Same, Uneven},
      {"an ASF whose header claims 4 s of 6", [] { return AsfClaiming(4.0); }, Same, ClaimsFourSeconds},
      {"a 2-frame WMV at 1 frame a second",
       [=] {
         return Made(folder / "two frames.wmv", ffmpeg + Quoted(Source("mp4")) +
                                                    " -vf setpts=N/TB -frames:v 2 -fps_mode passthrough -r 1 -c:v wmv2 ");
       },
       Same, TwoPictures},
      {"a Matroska whose stamps start again half-way", [] { return MatroskaRestarting(3.0, false); }, Same, ClockJumps},
      {"a Matroska whose stamps and index start again half-way", [] { return MatroskaRestarting(3.0, true); }, Same,
       ClockJumps},
  };
}

}  // namespace kesta::testing
