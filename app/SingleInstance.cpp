/*
 * Passes a later program's file list to the one already running, over a local socket. HandOver has
 * to be tried before Listen: it connects, writes the absolute names and waits for a one-byte
 * answer. On the listening side Accept reads the list, answers and emits FilesArrived. Both sides
 * derive the same socket name from ServerName.
 */
#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <unistd.h>

namespace kesta {
namespace {

constexpr char kConfirmation = '\1';

}  // namespace

TSingleInstance::TSingleInstance(QObject* parent) : QObject(parent) {}

QString TSingleInstance::ServerName() {
  // Programs that share one settings store are one program; a test or a
  // screenshot run with a settings folder of its own stays apart.
  const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  // Twelve hex digits keep the name short however long the folder's path is.
  const QByteArray digest = QCryptographicHash::hash(config.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
  return QStringLiteral("kesta-%1-%2").arg(getuid()).arg(QString::fromLatin1(digest));
}

bool TSingleInstance::HandOver(const QStringList& files, int timeout_ms) {
  // One deadline covers all the steps: if connecting takes 300 of 2000 ms, 1700 are left for
  // writing and the answer.
  const QDeadlineTimer deadline(timeout_ms);
  QLocalSocket socket;
  socket.connectToServer(ServerName());
  if (!socket.waitForConnected(deadline.remainingTime())) return false;
  QStringList absolute;
  for (const QString& file : files) absolute << QFileInfo(file).absoluteFilePath();
  QDataStream out(&socket);
  out << absolute;
  while (socket.bytesToWrite() > 0) {
    if (!socket.waitForBytesWritten(deadline.remainingTime())) return false;
  }
  while (socket.bytesAvailable() == 0) {
    if (deadline.hasExpired() || !socket.waitForReadyRead(deadline.remainingTime())) return false;
  }
  char answer = 0;
  return socket.getChar(&answer) && answer == kConfirmation;
}

bool TSingleInstance::Listen() {
  server_ = new QLocalServer(this);
  // Set before listening, so that the socket is created with access for this user only.
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, &TSingleInstance::Accept);
  if (server_->listen(ServerName())) return true;
  // Nobody answered on it (HandOver failed first), so the socket is a leftover.
  QLocalServer::removeServer(ServerName());
  return server_->listen(ServerName());
}

void TSingleInstance::Close() {
  if (server_ != nullptr) server_->close();
}

void TSingleInstance::Accept() {
  // Several connections may be waiting when the signal comes, so the loop takes them until none is
  // left.
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      QDataStream in(socket);
      // The list may arrive in pieces. A failed commit rewinds the stream, and the next readyRead
      // reads it again from its start.
      in.startTransaction();
      QStringList files;
      in >> files;
      if (!in.commitTransaction()) return;  // the rest is still on its way
      socket->putChar(kConfirmation);
      // The answer goes out before the signal, so slow work in a connected slot does not use up
      // the sender's timeout.
      socket->flush();
      emit FilesArrived(files);
    });
  }
}

}  // namespace kesta
