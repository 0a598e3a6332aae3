#include "TestHttpServer.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <memory>

namespace kesta::testing {

TestHttpServer::TestHttpServer() {
  server_.listen(QHostAddress::LocalHost, 0);
  QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
      auto received = std::make_shared<QByteArray>();
      QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket, received] {
        *received += socket->readAll();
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
        received->clear();
        Serve(socket);
      });
      QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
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
  QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + " Status\r\nConnection: close\r\n";
  for (const auto& [name, value] : answer.headers) {
    head += name + ": " + value + "\r\n";
  }
  if (answer.behaviour != Behaviour::NoLength) {
    head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
  }
  head += "\r\n";
  socket->write(head);
  socket->write(answer.behaviour == Behaviour::CutShort ? answer.body.left(answer.body.size() / 2) : answer.body);
  socket->disconnectFromHost();
}

quint16 ClosedPort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  const quint16 port = probe.serverPort();
  probe.close();
  return port;
}

}  // namespace kesta::testing
