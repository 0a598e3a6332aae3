/*
 * Feeds raw HTTP/1 response bytes to a response reader and checks the decoded body, status,
 * announced length and error text. A table of responses goes through one helper that cuts the
 * bytes into pieces, hands them over in order and, if none was refused, reports the connection's
 * end, so the same result is expected however the data is split. Each run uses a new reader,
 * because a reader carries its state from one piece to the next. A second test drives a reader
 * directly to check that an unfinished head cannot grow without bound.
 */
#include <gtest/gtest.h>

#include "update/HttpResponseReader.h"

namespace kesta {
namespace {

// Status 0 and announced -1 mean that neither was learnt; -1 is also what a response without a
// Content-Length yields.
struct ReadOutcome {
  bool ok = false;  // the response was read whole
  int status = 0;
  qint64 announced = -1;
  QByteArray body;
  QString error;
};

// Reads response in pieces of piece_size bytes, then the connection's end.
ReadOutcome Read(const QByteArray& response, qsizetype piece_size) {
  HttpResponseReader reader;
  ReadOutcome outcome;
  bool taken = true;
  for (qsizetype at = 0; taken && at < response.size(); at += piece_size) {
    // The last piece is cut to what is left, since sliced needs a range inside the array: 12 bytes
    // in pieces of 5 go in as 5, 5 and 2. The body grows across the calls, so after a refusal it
    // still holds what was decoded before. piece_size must be above 0 or the loop would not
    // advance.
    taken = reader.Take(QByteArrayView(response).sliced(at, std::min(piece_size, response.size() - at)), outcome.body);
  }
  // The end is reported only when every piece was taken. It settles what the bytes alone cannot: a
  // body without a length is now whole, while one short of its length is an error.
  outcome.ok = taken && reader.TakeEnd();
  outcome.status = reader.Status();
  outcome.announced = reader.AnnouncedLength();
  outcome.error = reader.Error();
  return outcome;
}

// count chunks of size bytes each, then the last chunk.
QByteArray Chunks(int count, int size) {
  QByteArray body;
  for (int i = 0; i < count; ++i) {
    // Chunk sizes are hexadecimal, so 600 bytes are announced as 258.
    body += QByteArray::number(size, 16) + "\r\n" + QByteArray(size, 'c') + "\r\n";
  }
  return "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + body + "0\r\n\r\n";
}

// Leaves out the blank line that ends a head, so a case can add headers of its own: 99 of these
// and a Content-Length make exactly the 100 that are still accepted.
QByteArray Headers(int count) {
  QByteArray lines;
  for (int i = 0; i < count; ++i) {
    lines += "X-Header-" + QByteArray::number(i) + ": x\r\n";
  }
  return lines;
}

struct ResponseCase {
  const char* name;
  QByteArray response;
  bool ok;
  int status;  // 0: the status line was not read
  // Compared only when ok is true.
  qint64 announced;
  // For a refused response, the bytes decoded before the refusal; these are compared too.
  QByteArray body;
  const char* error;  // part of the error when not ok
};

// Whole, in two pieces at every point and byte by byte, a response reads the same.
TEST(HttpResponseReader, ReadsResponsesInAnyPieces) {
  // The second size has a leading zero and a capital digit: 0D is 13, the length of the second
  // piece of text with its line feed. That line feed is data and must not be taken for the end of
  // the chunk.
  const QByteArray chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                             "5;ext=1\r\nHello\r\n0D\r\n, the world!\n\r\n0\r\nX-Trailer: t\r\n\r\n";
  // Neighbouring rows show where a limit lies: 100 headers pass and 101 do not; 1100 chunks of 600
  // bytes pass, while of 1100 one-byte chunks 1024 are decoded before the refusal. In the first
  // row the two bytes after the stated length are dropped without an error.
  const ResponseCase cases[] = {
      {"length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nHelloXX", true, 200, 5, "Hello", ""},
      {"bare line feeds", "HTTP/1.0 200 OK\nContent-Length: 2\n\nok", true, 200, 2, "ok", ""},
      {"until close", "HTTP/1.1 200 OK\r\n\r\nall of it", true, 200, -1, "all of it", ""},
      {"chunked with extension and trailer", chunked, true, 200, -1, "Hello, the world!\n", ""},
      {"chunked wins over length",
       "HTTP/1.1 200 OK\r\nContent-Length: 99\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n", true, 200,
       -1, "ok", ""},
      {"interim response skipped", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nx",
       true, 200, 1, "x", ""},
      {"no content", "HTTP/1.1 204 No Content\r\n\r\n", true, 204, -1, "", ""},
      {"error status read whole", "HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\ngone", true, 404, 4, "gone", ""},
      {"hundred headers", "HTTP/1.1 200 OK\r\n" + Headers(99) + "Content-Length: 0\r\n\r\n", true, 200, 0, "", ""},
      {"cut short", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nHello", false, 200, 10, "Hello", "after 5 of 10"},
      {"closed in the head", "HTTP/1.1 200 OK\r\nContent-Le", false, 0, -1, "", "closed before"},
      {"chunked cut short", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nHel", false, 200, -1, "Hel",
       "closed before"},
      {"not http", "SSH-2.0-OpenSSH\r\n\r\n", false, 0, -1, "", "not an HTTP/1 response"},
      {"bad status", "HTTP/1.1 2x0 OK\r\n\r\n", false, 0, -1, "", "not an HTTP/1 response"},
      {"unknown minor version", "HTTP/1.2 200 OK\r\nContent-Length: 2\r\n\r\nok", false, 0, -1, "",
       "not an HTTP/1 response"},
      {"minor version with two digits", "HTTP/1.10 200 OK\r\n\r\n", false, 0, -1, "", "not an HTTP/1 response"},
      {"lower-case protocol name", "http/1.1 200 OK\r\n\r\n", false, 0, -1, "", "not an HTTP/1 response"},
      {"folded header", "HTTP/1.1 200 OK\r\nX-A: a\r\n b\r\n\r\n", false, 200, -1, "", "malformed header"},
      {"header without colon", "HTTP/1.1 200 OK\r\nnonsense\r\n\r\n", false, 200, -1, "", "malformed header"},
      {"two lengths", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\nHello!", false, 200, -1, "",
       "no valid length"},
      {"negative length", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", false, 200, -1, "", "no valid length"},
      {"unknown coding", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\nxx", false, 200, -1, "",
       "other than chunked: gzip"},
      {"compressed, then chunked",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n2\r\n\x1f\x8b\r\n0\r\n\r\n", false, 200,
       -1, "", "other than chunked: gzip, chunked"},
      {"codings in two headers",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", false, 200,
       -1, "", "other than chunked: gzip, chunked"},
      {"chunked twice", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked, chunked\r\n\r\n0\r\n\r\n", false, 200,
       -1, "", "other than chunked"},
      {"compressed content", "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 2\r\n\r\n\x1f\x8b", false,
       200, -1, "", "content coding: gzip"},
      {"identity content", "HTTP/1.1 200 OK\r\nContent-Encoding: identity\r\nContent-Length: 2\r\n\r\nok", true, 200,
       2, "ok", ""},
      {"chunked in capitals", "HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n", true,
       200, -1, "ok", ""},
      // Small chunks are fine while there are few, or while they average enough.
      {"many chunks of fair size", Chunks(1100, 600), true, 200, -1, QByteArray(1100 * 600, 'c'), ""},
      {"a flood of one-byte chunks", Chunks(1100, 1), false, 200, -1, QByteArray(1024, 'c'), "too many small chunks"},
      {"interim answers without end", QByteArray("HTTP/1.1 100 Continue\r\n\r\n").repeated(9), false, 100, -1, "",
       "more than 8 interim answers"},
      {"bad chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", false, 200, -1, "",
       "no valid size"},
      {"chunk longer than its size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabc\r\n", false, 200,
       -1, "ab", "longer than its size"},
      {"too many headers", "HTTP/1.1 200 OK\r\n" + Headers(101) + "\r\n", false, 0, -1, "", "more than 100 headers"},
      {"headers over the cap", "HTTP/1.1 200 OK\r\nX-Big: " + QByteArray(64 * 1024, 'a') + "\r\n\r\n", false, 0, -1,
       "", "larger than 65536 bytes"},
  };
  for (const ResponseCase& c : cases) {
    std::vector<qsizetype> piece_sizes = {c.response.size(), 1};
    // Each number is a piece size used for the whole response: 15 splits 40 bytes into 15, 15 and
    // 10, and sizes from half the response up give two pieces. The limit of 200 keeps the
    // responses of many kilobytes from being read once for each of their bytes.
    for (qsizetype split = 1; split < std::min<qsizetype>(c.response.size(), 200); ++split) {
      piece_sizes.push_back(split);
    }
    for (const qsizetype piece_size : piece_sizes) {
      const ReadOutcome outcome = Read(c.response, piece_size);
      const std::string where = std::string(c.name) + " in pieces of " + std::to_string(piece_size);
      // A wrong verdict leaves the whole test, later rows included; the checks below only record a
      // failure and go on.
      ASSERT_EQ(outcome.ok, c.ok) << where << ": " << outcome.error.toStdString();
      EXPECT_EQ(outcome.status, c.status) << where;
      EXPECT_EQ(outcome.body, c.body) << where;
      if (c.ok) {
        EXPECT_EQ(outcome.announced, c.announced) << where;
      } else {
        EXPECT_TRUE(outcome.error.contains(QString::fromUtf8(c.error))) << where << ": " << outcome.error.toStdString();
      }
    }
  }
}

// A head that never ends is refused once it passes the cap: no more is kept.
TEST(HttpResponseReader, EndlessHeadStopsAtTheCap) {
  HttpResponseReader reader;
  QByteArray body;
  ASSERT_TRUE(reader.Take("HTTP/1.1 200 OK\r\n", body));
  // A line is 102 bytes long, so a cap of 65536 takes some 640 of them. The limit of 100 headers
  // must therefore not be what stops a head that is still unfinished.
  const QByteArray line = "X-Filler: " + QByteArray(90, 'a') + "\r\n";
  qint64 taken = 0;
  while (reader.Take(line, body)) {
    taken += line.size();
    // Ends the loop for a reader that never refuses.
    ASSERT_LT(taken, 2 * HttpResponseReader::kMaxHeadBytes);
  }
  // The count lacks the 17 bytes of the status line and the line that was refused. Adding that
  // line and allowing 200 bytes makes up for both, so a refusal long before the cap fails here.
  EXPECT_GE(taken + line.size(), HttpResponseReader::kMaxHeadBytes - 200);
  // A refusal is final: even the blank line that would complete the head is not accepted
  // afterwards.
  EXPECT_FALSE(reader.Take("\r\n\r\n", body));
  EXPECT_TRUE(body.isEmpty());
}

}  // namespace
}  // namespace kesta
