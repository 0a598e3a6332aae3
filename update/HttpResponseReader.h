#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>

namespace kesta {

// Reads one HTTP/1.1 response to a GET from the bytes of its connection, as
// they arrive: the status line and headers, then the body as framed by
// chunked transfer coding, by Content-Length or by the end of the connection.
// Only HTTP/1.0 and HTTP/1.1 answers are read, with no transfer coding but
// chunked and no content coding but identity. The head has caps of its own (kMaxHeadBytes, kMaxHeaderLines), so
// a server that sends headers without end costs no more memory than that, and
// so have interim 1xx responses (skipped, kMaxInterimResponses) and chunks
// (kFreeChunks, kMinAverageChunkBytes), so no server keeps the reader busy
// with framing.
class HttpResponseReader {
public:
  static constexpr qsizetype kMaxHeadBytes = 64 * 1024;
  static constexpr qsizetype kMaxHeaderLines = 100;
  // A chunk's size line, with any extensions.
  static constexpr qsizetype kMaxChunkLineBytes = 1024;
  // After this many chunks, a chunked body must average kMinAverageChunkBytes a chunk.
  static constexpr qint64 kFreeChunks = 1024;
  static constexpr qint64 kMinAverageChunkBytes = 512;
  static constexpr int kMaxInterimResponses = 8;

  // Reads data; the body bytes it holds are appended to body. False when the
  // response is malformed or breaks a cap; Error() says why, and nothing more
  // is read.
  bool Take(QByteArrayView data, QByteArray& body);
  // The connection ended: true when that ends the body (a body framed by the
  // connection's end); false, with Error(), when the response is cut short.
  bool TakeEnd();

  bool HeadRead() const { return state_ != State::Head && state_ != State::Failed; }
  bool Complete() const { return state_ == State::Done; }
  const QString& Error() const { return error_; }

  // Known once HeadRead().
  int Status() const { return status_; }
  // The Content-Length, or -1 when the body is chunked or ends with the connection.
  qint64 AnnouncedLength() const { return framing_ == Framing::Length ? remaining_at_start_ : -1; }
  // Every header, the name in lower case and the value trimmed.
  const QList<QPair<QByteArray, QByteArray>>& Headers() const { return headers_; }

private:
  enum class State { Head, Body, ChunkSize, ChunkData, ChunkDataEnd, Trailers, Done, Failed };
  enum class Framing { Length, Chunked, UntilClose };

  bool Fail(const QString& reason);
  // Reads a whole head, up to and with its empty line; false on failure.
  bool ReadHead(const QByteArray& head);
  // Acts on the line of the chunked framing gathered in pending_.
  bool StepChunked();

  State state_ = State::Head;
  Framing framing_ = Framing::UntilClose;
  QString error_;
  // The head or a line of the chunked framing, gathered until it is whole.
  QByteArray pending_;
  qsizetype trailer_bytes_ = 0;
  int interim_responses_ = 0;
  qint64 chunks_ = 0;
  qint64 chunk_bytes_ = 0;
  int status_ = 0;
  QList<QPair<QByteArray, QByteArray>> headers_;
  qint64 remaining_ = 0;  // of the body (Length) or of the chunk (ChunkData)
  qint64 remaining_at_start_ = 0;
};

}  // namespace kesta
