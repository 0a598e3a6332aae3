/*
 * Writes one file's plan as a heading line with indented, labelled lines below it. What describes
 * the movie comes from the source, and the schedule with its captures from the outcome, so both
 * must belong to the same file.
 */
#include "cli/PlanText.h"

#include <ostream>

#include "core/Format.h"
#include "core/Globals.h"
#include "core/ScheduleFit.h"
#include "media/FileSource.h"

namespace kesta {

void PrintPlan(std::ostream& out, const FileOutcome& outcome, const TFileSource& source) {
  const TFileInfo& info = source.FileInfo();
  const StreamFacts& facts = source.Facts();
  out << outcome.File << '\n';
  out << "  Streams:   " << info.StreamKinds() << '\n';
  out << "  Length:    " << facts.LengthText << "(" << info.DurationInWords() << ")\n";
  out << "  Frames:    " << FormatText("%d at %f per second", {info.FrameCount(), info.FrameRate()}) << '\n';
  // Kinds of exactly "P" get this line too, although they hold no 'V'.
  if (info.StreamKinds().find('V') != std::string::npos || info.StreamKinds() == "P") {
    out << "  Video:     " << facts.FrameSizeText << ", " << facts.FrameRateText << " fps, " << facts.CodecText
        << '\n';
  }
  if (info.StreamKinds().find('A') != std::string::npos) {
    // An empty bit rate drops out together with its unit and comma, so the line closes up.
    const std::string bit_rate = facts.AudioBitRateText.empty() ? "" : facts.AudioBitRateText + " kBit/s, ";
    out << "  Audio:     " << facts.AudioFormatText << ", " << bit_rate << facts.SampleRateText << " kHz, "
        << facts.ChannelsText << '\n';
  }
  // The two optional endings are independent: a random schedule that also fell back shows both.
  out << "  Schedule:  "
      << FormatText("%s, %s apart, from frame %d",
                    {PluralText(outcome.FrameTotal, "capture"), PluralText(outcome.CaptureStep, "frame"),
                     outcome.Schedule.FirstFrame()})
      << (outcome.Schedule.PickRandom ? ", each after the first shifted at random" : "")
      << (outcome.FellBack ? FormatText("; every %d percent, as the schedule asked for is not shorter than the movie",
                                       {kFallbackCount})
                          : "") << '\n';
  out << "  Positions:";
  // Each position brings its own leading space, so without captures the label stands alone.
  for (const CaptureRecord& capture : outcome.Captures) out << ' ' << capture.Position;
  out << '\n';
}

}  // namespace kesta
