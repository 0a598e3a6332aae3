/*
 * Counts a batch's finished movies and keeps failure and note texts in arrival order, then builds
 * the end-of-batch status and message from them.
 */
#include "app/BatchTally.h"

#include "core/Globals.h"

namespace kesta {
namespace {

QString Files(int count) { return QString::fromStdString(PluralText(count, "file")); }

}  // namespace

void BatchTally::Done(bool warned) {
  ++done_;
  if (warned) ++warned_;
}

void BatchTally::Failed(const QString& message) { failures_ << message; }

void BatchTally::Noted(const QString& text) { notes_ << text; }

QString BatchTally::StatusText(int count) const {
  if (failures_.isEmpty()) return {};
  QString text = QStringLiteral("%1 of %2 indexed").arg(done_).arg(Files(count));
  if (warned_ > 0) text += QStringLiteral(", %1 with a warning").arg(warned_);
  return text + QStringLiteral("; %1 failed").arg(failures_.size());
}

QString BatchTally::MessageText(int count) const {
  QStringList parts;
  // The batch size matters too: one failure among three movies still gets the "1 of 3 files"
  // heading.
  if (count == 1 && failures_.size() == 1) {
    parts << failures_.front();
  } else if (!failures_.isEmpty()) {
    parts << QStringLiteral("%1 of %2 could not be indexed:").arg(failures_.size()).arg(Files(count)) << failures_;
  }
  // Notes are added even without failures; with neither, joining the empty list gives an empty
  // string.
  parts << notes_;
  return parts.join(QStringLiteral("\n\n"));
}

}  // namespace kesta
