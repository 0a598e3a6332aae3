#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "graphics/Bitmap32.h"
#include "graphics/CaptionFont.h"
#include "render/FrameCapture.h"
#include "render/FrameComposer.h"
#include "render/ImageWriteQueue.h"
#include "render/OutputFiles.h"
#include "render/RendererSettings.h"

namespace kesta {

class TFileSource;

// What a writer is given for one run; the driver owns all of it, and none of
// it changes while the run lasts.
struct WriterContext {
  const RendererSettings* Settings = nullptr;
  const TCaptionFont* Font = nullptr;
  const FrameComposer* Composer = nullptr;  // for thumbnails and page captions
  const TFileSource* Source = nullptr;      // the movie's facts; null without a movie
  TOutputFiles* Files = nullptr;            // where the files go; its staging folder exists
};

// An output form's writer: it receives the run's finished captures in order
// and writes what each contributes. Grabbing, blank-frame search, composing,
// staging and the write queue are the driver's (render/IndexingDriver.h); a
// writer holds only what its documents need between captures (a page being
// filled, lines of a page). Nothing here opens a result: the fronts do.
class TFrameRenderer {
public:
  // A new writer for a "Renderer" value (its row in render/OutputForms.cpp).
  static std::unique_ptr<TFrameRenderer> CreateRenderer(std::int32_t kind);

  TFrameRenderer() = default;
  virtual ~TFrameRenderer() = default;
  TFrameRenderer(const TFrameRenderer&) = delete;
  TFrameRenderer& operator=(const TFrameRenderer&) = delete;

  // Starts the output of a run: keeps Context and has the writer begin its documents.
  void BeginRender(const WriterContext& context) {
    context_ = context;
    Begin();
  }
  // Writes what one finished capture contributes; a capture NotCaptured
  // contributes nothing to a picture's place.
  virtual void WriteFrame(const FrameCapture& frame) = 0;
  // Finishes the output documents once every capture is in. Warning is what
  // the output should say about the movie beyond its frames (that it could be
  // read only in part); empty for nothing.
  virtual void EndRender(const std::string& warning) = 0;

  // "Frame <n> in place of blank frame <m>" when the capture moved off a blank
  // frame, "Frame <n> stays blank: ..." when it could not; empty otherwise.
  static std::string BlankCaptureNote(const CaptureRecord& capture);

  // The settings of the run; valid from BeginRender on.
  const RendererSettings& Settings() const { return *context_.Settings; }
  const TOutputFiles& Files() const { return *context_.Files; }
  const TCaptionFont& Font() const { return *context_.Font; }

protected:
  virtual void Begin() {}

  const FrameComposer& Composer() const { return *context_.Composer; }
  const TFileSource* Source() const { return context_.Source; }
  TOutputFiles& Output() const { return *context_.Files; }
  const std::filesystem::path& OutputFolder() const { return context_.Files->OutputFolder(); }
  const std::string& RootName() const { return context_.Files->RootName(); }

  // Frame numbers in file names without zero fill (the web gallery).
  void SetPlainIndexNumbers(bool plain) { plain_index_numbers_ = plain; }
  // The composed picture scaled to the thumbnail size, with its border.
  Bitmap32 ThumbnailOf(const FrameCapture& frame) const { return Composer().Thumbnail(frame.Picture); }
  // RootName + the capture's place + FileExt, with Prefix in front.
  std::string FrameFileName(const FrameCapture& frame, std::string_view prefix = {}) const;
  // The page part of a collage file name, zero filled to the digits of the page count.
  std::string PageIndexText(const FrameCapture& frame) const;
  // The collage page of a capture and its place on that page.
  std::int32_t PageIndex(const FrameCapture& frame) const { return frame.Place / Settings().PicturesPerPage; }
  std::int32_t PlaceOnPage(const FrameCapture& frame) const { return frame.Place % Settings().PicturesPerPage; }

private:
  WriterContext context_;
  bool plain_index_numbers_ = false;
};

}  // namespace kesta
