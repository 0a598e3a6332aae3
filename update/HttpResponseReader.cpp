/*
 * Turns the bytes of a response, cut into pieces at any point, into a status, headers and body by
 * means of a state machine. Take lets each state consume its share of a piece and loops, so one
 * piece may hold the head, the body and framing lines. ReadHead chooses the framing and the next
 * state from the headers, and StepChunked moves through the lines around chunks. Both the head and
 * those lines gather in pending_, which is emptied before the next use. TakeEnd is needed when the
 * connection closes, since a body without length or chunks ends only there.
 */
#include "update/HttpResponseReader.h"

#include <algorithm>

namespace kesta {
namespace {

// Where the head ends in text (just after its empty line), searching from
// from on; -1 when it has not ended yet. Lines may end in CR LF or LF.
qsizetype HeadEnd(const QByteArray& text, qsizetype from) {
  // The caller starts two bytes before the new data, as an LF there may still lack its followers.
  // With "A\r\n\r" gathered and "\n" arriving, the search starts at index 2, finds the LF and
  // returns 5. For a first piece the start is negative and is raised to 0.
  for (qsizetype i = std::max<qsizetype>(from, 0); i < text.size(); ++i) {
    if (text[i] != '\n') {
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == '\n') {
      return i + 2;
    }
    if (i + 2 < text.size() && text[i + 1] == '\r' && text[i + 2] == '\n') {
      return i + 3;
    }
  }
  return -1;
}

// Lines split at LF have only the CR left to lose; chunk framing lines still have both.
QByteArray WithoutLineEnd(QByteArray line) {
  if (line.endsWith('\n')) {
    line.chop(1);
  }
  if (line.endsWith('\r')) {
    line.chop(1);
  }
  return line;
}

// Empty text fails, so a missing number is not read as 0. Testing the characters first also keeps
// out signs, blanks and "0x", which Qt's number parsing would accept.
bool AllOf(const QByteArray& text, bool (*test)(char)) {
  return !text.isEmpty() && std::all_of(text.begin(), text.end(), test);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Longer numbers than these cannot be a size this client takes.
constexpr qsizetype kMaxLengthDigits = 18;
// Fifteen hex digits stay below 2^60 and eighteen decimal digits below 10^18, so both fit a
// qint64.
constexpr qsizetype kMaxChunkSizeDigits = 15;

}  // namespace

// Final: Take reads nothing more in this state. It returns false so that callers can fail and
// return in one statement.
bool HttpResponseReader::Fail(const QString& reason) {
  state_ = State::Failed;
  error_ = reason;
  pending_.clear();
  return false;
}

bool HttpResponseReader::Take(QByteArrayView data, QByteArray& body) {
  // Bytes after the end of the response are left unread and are no error.
  while (!data.isEmpty() && state_ != State::Done && state_ != State::Failed) {
    switch (state_) {
      case State::Head: {
        const qsizetype before = pending_.size();
        // Takes no more than the cap has room for: with 60000 bytes gathered, 5536 of a 10000-byte
        // piece. A head that ends exactly at the cap is still accepted.
        const QByteArrayView piece = data.first(std::min(data.size(), kMaxHeadBytes - before));
        pending_.append(piece);
        const qsizetype end = HeadEnd(pending_, before - 2);
        if (end < 0) {
          if (pending_.size() >= kMaxHeadBytes) {
            return Fail(QStringLiteral("The response headers are larger than %1 bytes").arg(kMaxHeadBytes));
          }
          data = data.sliced(piece.size());
          break;
        }
        // Only the part of this piece that belongs to the head is consumed: with 100 bytes
        // gathered before and the head ending at 130, 30 bytes go and the rest is read in the next
        // state.
        data = data.sliced(end - before);
        const QByteArray head = pending_.left(end);
        pending_.clear();
        if (!ReadHead(head)) {
          return false;
        }
        break;
      }
      case State::Body: {
        const qsizetype count = framing_ == Framing::Length ? std::min<qint64>(data.size(), remaining_) : data.size();
        body.append(data.first(count));
        data = data.sliced(count);
        // The count runs down only for a body with a length; one that ends with the connection
        // stays in this state until TakeEnd.
        if (framing_ == Framing::Length && (remaining_ -= count) == 0) {
          state_ = State::Done;
        }
        break;
      }
      case State::ChunkData: {
        const qsizetype count = std::min<qint64>(data.size(), remaining_);
        body.append(data.first(count));
        data = data.sliced(count);
        if ((remaining_ -= count) == 0) {
          state_ = State::ChunkDataEnd;
        }
        break;
      }
      default: {
        // A line of the chunked framing: gathered in pending_ up to its LF.
        const qsizetype line_end = data.indexOf('\n');
        const qsizetype count = line_end < 0 ? data.size() : line_end + 1;
        pending_.append(data.first(count));
        data = data.sliced(count);
        if (state_ == State::Trailers) {
          // Counted across lines, because pending_ is emptied after each one and its size limits a
          // single line only.
          trailer_bytes_ += count;
        }
        if (pending_.size() > kMaxChunkLineBytes || trailer_bytes_ > kMaxHeadBytes) {
          return Fail(QStringLiteral("A chunk size line or the trailers of the body are too long"));
        }
        // An unfinished line stays in pending_ for the next piece.
        if (line_end >= 0 && !StepChunked()) {
          return false;
        }
        break;
      }
    }
  }
  return state_ != State::Failed;
}

// For "4\r\nabcd\r\n0\r\n\r\n" the states run ChunkSize, ChunkData, ChunkDataEnd, ChunkSize,
// Trailers and Done.
bool HttpResponseReader::StepChunked() {
  const QByteArray line = WithoutLineEnd(pending_);
  pending_.clear();
  switch (state_) {
    case State::ChunkSize: {
      // Extensions after the semicolon are ignored: "1a;x=1" gives a size of 26.
      const qsizetype extension = line.indexOf(';');
      const QByteArray digits = (extension < 0 ? line : line.left(extension)).trimmed();
      if (!AllOf(digits, IsHexDigit) || digits.size() > kMaxChunkSizeDigits) {
        return Fail(QStringLiteral("A chunk of the body has no valid size"));
      }
      remaining_ = digits.toLongLong(nullptr, 16);
      // Each chunk costs a line's work: a body in a flood of tiny chunks is refused.
      chunk_bytes_ += remaining_;
      // The test starts with chunk 1025, when the sizes announced so far must add up to at least
      // 1025 x 512 = 524800 bytes.
      if (++chunks_ > kFreeChunks && chunk_bytes_ < chunks_ * kMinAverageChunkBytes) {
        return Fail(QStringLiteral("The body comes in too many small chunks"));
      }
      state_ = remaining_ == 0 ? State::Trailers : State::ChunkData;
      return true;
    }
    case State::ChunkDataEnd:
      if (!line.isEmpty()) {
        return Fail(QStringLiteral("A chunk of the body is longer than its size"));
      }
      state_ = State::ChunkSize;
      return true;
    case State::Trailers:
      if (line.isEmpty()) {
        state_ = State::Done;
      }
      return true;
    default:
      return true;
  }
}

bool HttpResponseReader::ReadHead(const QByteArray& head) {
  // "HTTP/1.1 200 OK\r\n\r\n" splits into the status line, a lone CR and an empty rest. HeadEnd
  // returns only after two LFs, so the status line remains after both removals.
  QList<QByteArray> lines = head.split('\n');
  lines.removeLast();  // after the last LF
  lines.removeLast();  // the empty line
  if (lines.size() - 1 > kMaxHeaderLines) {
    return Fail(QStringLiteral("The response has more than %1 headers").arg(kMaxHeaderLines));
  }
  const QByteArray status_line = WithoutLineEnd(lines.first());
  const QByteArray version = status_line.left(8);
  const QByteArray code = status_line.mid(9, 3);
  // The version fills positions 0 to 7, a space 8 and the code 9 to 11. The reason may be missing,
  // but whatever follows the code must start with a space. The size is tested before position 8 is
  // read.
  if ((version != "HTTP/1.1" && version != "HTTP/1.0") || status_line.size() < 12 || status_line[8] != ' ' ||
      !AllOf(code, IsDigit) || (status_line.size() > 12 && status_line[12] != ' ')) {
    return Fail(QStringLiteral("The server's answer is not an HTTP/1 response"));
  }
  status_ = code.toInt();
  headers_.clear();
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray line = WithoutLineEnd(lines[i]);
    const qsizetype colon = line.indexOf(':');
    // Refuses a line with no colon or no name, and one that continues the header before it.
    if (colon <= 0 || line.startsWith(' ') || line.startsWith('\t')) {
      return Fail(QStringLiteral("The response has a malformed header line"));
    }
    headers_.append({line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()});
  }
  if (status_ >= 100 && status_ <= 199) {
    // An interim response: the real one follows, unless a server sends them without end.
    if (++interim_responses_ > kMaxInterimResponses) {
      return Fail(QStringLiteral("The response has more than %1 interim answers").arg(kMaxInterimResponses));
    }
    // The state is still Head, so Take gathers the next head from the bytes that follow, and its
    // headers replace these.
    return true;
  }

  QList<QByteArray> transfer_codings;
  QByteArray length;
  for (const auto& [name, value] : headers_) {
    if (name == "transfer-encoding") {
      for (const QByteArray& coding : value.split(',')) {
        transfer_codings.append(coding.trimmed().toLower());
      }
    } else if (name == "content-encoding" && !value.isEmpty() && value.toLower() != "identity") {
      // Asked for the identity coding: compressed bytes would be handed on as the file's.
      return Fail(QStringLiteral("The response uses a content coding: ") + QString::fromLatin1(value));
    } else if (name == "content-length") {
      // A repeated length must match as text: "5" twice passes, "5" and "05" do not.
      if (!AllOf(value, IsDigit) || value.size() > kMaxLengthDigits || (!length.isEmpty() && length != value)) {
        return Fail(QStringLiteral("The response announces no valid length"));
      }
      length = value;
    }
  }
  // Chunked framing takes precedence over a length sent with it, and AnnouncedLength() then gives
  // -1.
  if (!transfer_codings.isEmpty()) {
    // Asked for the identity coding, a server may still send the body in
    // chunks; any other coding ("gzip, chunked") would hand on bytes that are
    // not the file's.
    if (transfer_codings != QList<QByteArray>{"chunked"}) {
      return Fail(QStringLiteral("The response uses a transfer coding other than chunked: ") +
                  QString::fromLatin1(transfer_codings.join(", ")));
    }
    framing_ = Framing::Chunked;
    state_ = State::ChunkSize;
  } else if (!length.isEmpty()) {
    framing_ = Framing::Length;
    remaining_ = remaining_at_start_ = length.toLongLong();
    // An empty body is done at once; no byte would come to move the state on, and TakeEnd would
    // report a cut.
    state_ = remaining_ == 0 ? State::Done : State::Body;
  } else {
    framing_ = Framing::UntilClose;
    state_ = State::Body;
  }
  // Overrides the state chosen above, whatever the headers announced.
  if (status_ == 204 || status_ == 304) {
    state_ = State::Done;  // never a body
  }
  return true;
}

bool HttpResponseReader::TakeEnd() {
  if (state_ == State::Body && framing_ == Framing::UntilClose) {
    state_ = State::Done;
  }
  if (state_ == State::Done) {
    return true;
  }
  // An earlier failure keeps its own message. With 40 of 100 announced bytes read, remaining_ is
  // 60 and the text says 40 of 100.
  if (state_ != State::Failed) {
    Fail(HeadRead() && framing_ == Framing::Length
             ? QStringLiteral("The transfer ended after %1 of %2 bytes")
                   .arg(remaining_at_start_ - remaining_)
                   .arg(remaining_at_start_)
             : QStringLiteral("The connection closed before the response ended"));
  }
  return false;
}

}  // namespace kesta
