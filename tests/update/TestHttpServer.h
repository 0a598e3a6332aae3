#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QTcpServer>

namespace kesta::testing {

// A small HTTP/1.1 server on 127.0.0.1 for the update tests. Each path has a
// canned answer; unknown paths get a 404 HTML page. Every connection is closed
// after its answer. Some answers misbehave, as hostile or broken servers do.
class TestHttpServer : public QObject {
public:
  enum class Behaviour {
    Normal,    // status, headers, Content-Length and the whole body
    NoLength,  // no Content-Length: the body ends when the connection closes
    CutShort,  // the full Content-Length, half the body, then the connection closes
    Silent,    // the request is read and never answered
    Trickle,   // the full Content-Length, then one byte of the body every 100 ms
    BurstThenTrickle,  // the full Content-Length, half the body at once, then one byte every 100 ms
    Chunked,   // the body in chunks of 7 bytes, with a chunk extension and a trailer
    EndlessHeaders,  // the status line, then header lines as fast as they are taken, never ending
    HeaderTrickle,   // the status line, then one byte of a header every 100 ms, never ending
  };
  struct Answer {
    int status = 200;
    QByteArray body;
    Behaviour behaviour = Behaviour::Normal;
    QList<QPair<QByteArray, QByteArray>> headers = {};
    // When set, the body is this file's contents, sent piece by piece as the
    // connection drains, so a body of any size costs the server little memory.
    QString file = {};
  };
  struct Request {
    QString path;
    QMap<QByteArray, QByteArray> headers;  // names in lower case
  };

  TestHttpServer();

  QString BaseUrl() const;  // "http://127.0.0.1:<port>/kesta/updates/"
  void Set(const QString& path, const Answer& answer);
  void Set(const QString& path, const QByteArray& body) { Set(path, Answer{200, body, Behaviour::Normal, {}}); }
  const QList<Request>& Requests() const { return requests_; }
  // Connections that the client has not closed yet.
  int OpenConnections() const { return open_connections_; }

private:
  void Serve(class QTcpSocket* socket);
  void StreamFile(class QTcpSocket* socket, const QString& path);
  // Sends the first burst bytes of body at once and the rest a byte every 100 ms.
  void Trickle(class QTcpSocket* socket, const QByteArray& body, qsizetype burst);
  void SendHeadersWithoutEnd(class QTcpSocket* socket, bool trickle);

  QTcpServer server_;
  QMap<QString, Answer> answers_;
  QList<Request> requests_;
  int open_connections_ = 0;
};

// A port on 127.0.0.1 where nothing listens.
quint16 ClosedPort();

}  // namespace kesta::testing
