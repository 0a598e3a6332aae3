#pragma once

#include <QImage>
#include <QWidget>

namespace kesta {

// imgPreview: the last composed frame on a white ground, centred, shrunk with
// the box kernel (keeping its aspect) when larger than the view and shown at
// scale 1 otherwise.
class TPreviewView : public QWidget {
public:
  explicit TPreviewView(QWidget* parent = nullptr);

  // Frame is the full composed frame; Fitted, when not null, is the frame
  // already fitted to the current size (the batch worker shrinks it off this thread).
  void SetFrame(const QImage& frame, const QImage& fitted);
  const QImage& Frame() const { return frame_; }
  // What is painted: the frame fitted to the view.
  const QImage& Fitted() const { return fitted_; }

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  QImage frame_;
  QImage fitted_;
};

}  // namespace kesta
