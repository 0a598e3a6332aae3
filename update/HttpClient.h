#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

#include "update/TransferLimits.h"

class QNetworkCookieJar;

namespace kesta {

class HttpTransfer;

struct HttpResult {
  bool ok = false;
  QByteArray body;  // the whole body when ok and no sink took it
  QString error;    // what went wrong, for traces and tests, when not ok
};

// The HTTP client of the update check and the self-update: asynchronous
// HTTP/1.1 GET requests on a connection of their own, so the windows stay
// responsive, with the updater's User-Agent and Accept headers, no redirects
// followed, no proxy, and the cookies the server sets kept for the client's
// lifetime. A transfer fails on any network error, on a status other than
// 2xx, when the response headers exceed their caps (HttpResponseReader), when
// the body grows beyond its size limit, when it ends short of the announced
// length, when no data arrives for the stall time-out and when it runs past
// its deadline (TransferLimits). However a transfer ends, its connection is
// closed at once. One client serves every transfer so the progress signals
// drive one transfer display.
class HttpClient : public QObject {
  Q_OBJECT

public:
  static constexpr int kStallTimeoutMs = 15000;

  explicit HttpClient(QObject* parent = nullptr);
  ~HttpClient() override;

  void SetStallTimeout(int milliseconds);

  // Receives the body piece by piece; false when it could not take a piece,
  // which fails the transfer.
  using Sink = std::function<bool(const QByteArray& piece)>;
  using Done = std::function<void(const HttpResult&)>;
  // A running transfer; null once it has ended.
  using Transfer = QPointer<HttpTransfer>;

  // Starts a GET of url (http or https only). done runs once, later, with the
  // outcome, unless context has been destroyed by then. With a sink the body
  // goes there as it arrives and is not kept, so memory stays small for a
  // body of any size.
  Transfer Get(const QUrl& url, const TransferLimits& limits, QObject* context, Done done, Sink sink = {});

  // Ends a running transfer and closes its connection; its done reports a failure.
  static void Abort(const Transfer& transfer);

signals:
  // The response headers arrived; announced_bytes is the Content-Length, or -1
  // when the server announces none (the display shows a busy bar then).
  void WorkBegin(qint64 announced_bytes);
  void Work(qint64 bytes_so_far);
  // Follows every WorkBegin, before the outcome is delivered.
  void WorkEnd();

private:
  friend class HttpTransfer;

  QNetworkCookieJar* cookies_;
  int stall_timeout_ms_ = kStallTimeoutMs;
};

// The progress bar's position for a transfer: bytes so far as a percentage of
// the announced count, rounded halves to even and kept within 0..100; -1 when
// no positive count was announced.
int TransferPercent(qint64 bytes_so_far, qint64 announced_bytes);

}  // namespace kesta
