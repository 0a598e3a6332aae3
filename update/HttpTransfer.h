#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QUrl>

#include "update/HttpClient.h"
#include "update/HttpResponseReader.h"

class QAbstractSocket;
class QTimer;

namespace kesta {

// One GET of HttpClient on a connection of its own: connects (TLS for
// https), sends the request, reads the response with HttpResponseReader and
// watches the stall time-out, the deadline and the pace in every phase, from the name
// look-up to the last byte. It ends exactly once: the connection is closed
// at once, WorkEnd follows a WorkBegin, and the outcome is delivered on the
// next turn of the event loop. It deletes itself after that.
class HttpTransfer : public QObject {
public:
  HttpTransfer(HttpClient& client, const QUrl& url, const TransferLimits& limits, HttpClient::Done done,
               HttpClient::Sink sink);

  void Start();
  // Ends the transfer with reason as its failure; nothing when it has ended.
  void Fail(const QString& reason);

private:
  void SendRequest();
  void Read();
  void ConnectionEnded();
  // Acts on the head once it is read; false when the transfer failed on it.
  bool BeginBody();
  // Hands body bytes on; false when the transfer failed on them.
  bool TakeBody(const QByteArray& piece);
  void End(HttpResult result);

  HttpClient& client_;
  QUrl url_;
  TransferLimits limits_;
  HttpClient::Done done_;
  HttpClient::Sink sink_;
  QAbstractSocket* socket_ = nullptr;
  QTimer* stall_;
  QTimer* pace_check_;  // the deadline and the pace
  QElapsedTimer clock_;
  TransferPace pace_;
  HttpResponseReader reader_;
  QByteArray body_;
  qint64 received_ = 0;
  bool began_ = false;
  bool ended_ = false;
};

}  // namespace kesta
