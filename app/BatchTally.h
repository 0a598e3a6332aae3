#pragma once

#include <QString>
#include <QStringList>

namespace kesta {

// What became of the movies of one batch, for what the window says at its end:
// a failed movie never ends the batch, so its reason waits here, and a movie
// done with a warning is counted as done.
class BatchTally {
public:
  void Done(bool warned);
  // Message names the movie and says why it failed.
  void Failed(const QString& message);
  // What the user should know of a movie though it was indexed; Text names the movie.
  void Noted(const QString& text);

  int FailedCount() const { return static_cast<int>(failures_.size()); }

  // "2 of 3 files indexed, 1 with a warning; 1 failed"; empty when no movie
  // failed (the window's own end text then counts the movies and their warnings).
  QString StatusText(int count) const;
  // The failures, each with its reason, then the notes; empty when there are
  // none. A batch of one failed movie gives its message alone.
  QString MessageText(int count) const;

private:
  int done_ = 0;
  int warned_ = 0;
  QStringList failures_;
  QStringList notes_;
};

}  // namespace kesta
