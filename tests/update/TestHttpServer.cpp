/*
 * Answers HTTP requests from the event loop of the test's own thread, so it makes progress only
 * while the test lets events run. The constructor gathers bytes per connection until the headers
 * are complete, records the request and hands over to Serve, which looks up the answer and writes
 * it or passes it to a helper. The helpers go on sending from timers or bytesWritten signals tied
 * to the socket, so they end when it is gone.
 */
#include "TestHttpServer.h"

#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QTimer>
#include <QTcpSocket>

#include <memory>

namespace kesta::testing {

TestHttpServer::TestHttpServer() {
  server_.listen(QHostAddress::LocalHost, 0);
  QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
      ++open_connections_;
      auto received = std::make_shared<QByteArray>();
      QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket, received] {
        *received += socket->readAll();
        // A request may arrive in parts, so nothing is parsed before the blank line. The split at
        // '\n' below leaves a '\r' on the lines, which trimmed() takes off the header values.
        const qsizetype end = received->indexOf("\r\n\r\n");
        if (end < 0) {
          return;
        }
        const QList<QByteArray> lines = received->left(end).split('\n');
        Request request;
        request.path = QString::fromLatin1(lines.first().split(' ').value(1));
        for (qsizetype i = 1; i < lines.size(); ++i) {
          const qsizetype colon = lines[i].indexOf(':');
          if (colon > 0) {
            request.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
          }
        }
        requests_.append(request);
        // Bytes after the blank line are dropped along with the headers, so a request with a body
        // is not supported.
        received->clear();
        Serve(socket);
      });
      QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
        --open_connections_;
        socket->deleteLater();
      });
    }
  });
}

QString TestHttpServer::BaseUrl() const {
  return QStringLiteral("http://127.0.0.1:%1/kesta/updates/").arg(server_.serverPort());
}

void TestHttpServer::Set(const QString& path, const Answer& answer) { answers_[path] = answer; }

void TestHttpServer::Serve(QTcpSocket* socket) {
  const QString path = requests_.last().path;
  const Answer answer = answers_.value(
      path, Answer{404, "<html><body><h1>404 Not Found</h1></body></html>", Behaviour::Normal, {}});
  if (answer.behaviour == Behaviour::Silent) {
    return;
  }
  if (answer.behaviour == Behaviour::EndlessHeaders || answer.behaviour == Behaviour::HeaderTrickle) {
    SendHeadersWithoutEnd(socket, answer.behaviour == Behaviour::HeaderTrickle);
    return;
  }
  const qint64 length = answer.file.isEmpty() ? answer.body.size() : QFileInfo(answer.file).size();
  QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + " Status\r\nConnection: close\r\n";
  for (const auto& [name, value] : answer.headers) {
    head += name + ": " + value + "\r\n";
  }
  if (answer.behaviour == Behaviour::Chunked) {
    head += "Transfer-Encoding: chunked\r\n";
  } else if (answer.behaviour != Behaviour::NoLength) {
    head += "Content-Length: " + QByteArray::number(length) + "\r\n";
  }
  head += "\r\n";
  socket->write(head);
  // A file goes out plain whatever the behaviour, so it fits its headers with Normal or NoLength.
  if (!answer.file.isEmpty()) {
    StreamFile(socket, answer.file);
    return;
  }
  if (answer.behaviour == Behaviour::Trickle || answer.behaviour == Behaviour::BurstThenTrickle) {
    Trickle(socket, answer.body, answer.behaviour == Behaviour::Trickle ? 0 : answer.body.size() / 2);
    return;
  }
  if (answer.behaviour == Behaviour::Chunked) {
    for (qsizetype at = 0; at < answer.body.size(); at += 7) {
      const QByteArray chunk = answer.body.mid(at, 7);
      // Chunk sizes are hexadecimal. A 57-byte body makes eight chunks from "7;piece=0" to
      // "7;piece=49" and a last one "1;piece=56".
      socket->write(QByteArray::number(chunk.size(), 16) + ";piece=" + QByteArray::number(at) + "\r\n" + chunk +
                    "\r\n");
    }
    socket->write("0\r\nX-Trailer: end\r\n\r\n");
    socket->disconnectFromHost();
    return;
  }
  socket->write(answer.behaviour == Behaviour::CutShort ? answer.body.left(answer.body.size() / 2) : answer.body);
  // The socket closes after its queued bytes are out, so what was written above still reaches the
  // client.
  socket->disconnectFromHost();
}

void TestHttpServer::StreamFile(QTcpSocket* socket, const QString& path) {
  auto file = std::make_shared<QFile>(path);
  if (!file->open(QIODevice::ReadOnly)) {
    socket->disconnectFromHost();
    return;
  }
  constexpr qint64 kPiece = 256 * 1024;
  // Runs again whenever the socket has written something, and closes once the file is read and
  // nothing is queued. The shared pointer keeps the file open for as long as the signal connection
  // holds this lambda.
  auto send_more = [socket, file] {
    // Keeps a piece or two queued, never the whole file.
    while (socket->bytesToWrite() < kPiece && !file->atEnd()) {
      socket->write(file->read(kPiece));
    }
    if (file->atEnd() && socket->bytesToWrite() == 0) {
      socket->disconnectFromHost();
    }
  };
  QObject::connect(socket, &QTcpSocket::bytesWritten, socket, send_more);
  send_more();
}

void TestHttpServer::Trickle(QTcpSocket* socket, const QByteArray& body, qsizetype burst) {
  socket->write(body.left(burst));
  auto* timer = new QTimer(socket);
  auto sent = std::make_shared<qsizetype>(burst);
  // Sends one byte per tick and closes one tick after the last: 15 bytes without a burst take
  // about 1.6 seconds.
  QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, body, sent] {
    if (*sent >= body.size()) {
      timer->stop();
      socket->disconnectFromHost();
      return;
    }
    socket->write(body.mid((*sent)++, 1));
  });
  timer->start(100);
}

void TestHttpServer::SendHeadersWithoutEnd(QTcpSocket* socket, bool trickle) {
  socket->write("HTTP/1.1 200 OK\r\n");
  auto* timer = new QTimer(socket);
  // One line has 1012 bytes, so a batch of 16 has 16192 and the fifth batch takes the headers past
  // 65536 bytes. The check of bytesToWrite below keeps data from piling up when the client reads
  // slowly.
  const QByteArray line = "X-Filler: " + QByteArray(1000, 'a') + "\r\n";
  auto sent = std::make_shared<qsizetype>(0);
  QObject::connect(timer, &QTimer::timeout, socket, [socket, line, sent, trickle] {
    if (trickle) {
      socket->write(line.mid((*sent)++ % line.size(), 1));
    } else if (socket->bytesToWrite() < 64 * 1024) {
      socket->write(line.repeated(16));
    }
  });
  timer->start(trickle ? 100 : 1);
}

quint16 ClosedPort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  // Read before the close, as a server that no longer listens reports port 0.
  const quint16 port = probe.serverPort();
  probe.close();
  return port;
}

}  // namespace kesta::testing
