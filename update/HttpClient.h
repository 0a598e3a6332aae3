#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;

namespace kesta {

struct HttpResult {
  bool ok = false;
  QByteArray body;  // the whole body when ok
  QString error;    // what went wrong, for traces and tests, when not ok
};

// The HTTP client of the update check and the self-update: asynchronous GET
// requests, so the windows stay responsive, with the updater's User-Agent and
// Accept headers, no redirects followed, no proxy, and the cookies the server
// sets kept for the client's lifetime. A transfer fails on any network error,
// on a status other than 2xx, when the body grows beyond its size limit, when
// it ends short of the announced length, and when no data arrives for the
// stall time-out. One client serves every transfer so the progress signals
// drive one transfer display.
class HttpClient : public QObject {
  Q_OBJECT

public:
  static constexpr qint64 kVersionFileLimit = 64 * 1024;
  static constexpr qint64 kSignatureLimit = 4 * 1024;
  static constexpr qint64 kProgramLimit = qint64{512} * 1024 * 1024;
  static constexpr int kStallTimeoutMs = 15000;

  explicit HttpClient(QObject* parent = nullptr);

  void SetStallTimeout(int milliseconds);

  // Starts a GET of url (http or https only). done runs once, later, with the
  // outcome, unless context has been destroyed by then.
  using Done = std::function<void(const HttpResult&)>;
  void Get(const QUrl& url, qint64 max_bytes, QObject* context, Done done);

signals:
  // The response headers arrived; announced_bytes is the Content-Length, or -1
  // when the server announces none (the display shows a busy bar then).
  void WorkBegin(qint64 announced_bytes);
  void Work(qint64 bytes_so_far);
  // Follows every WorkBegin, before the outcome is delivered.
  void WorkEnd();

private:
  QNetworkAccessManager* manager_;
  int stall_timeout_ms_ = kStallTimeoutMs;
};

// The progress bar's position for a transfer: bytes so far as a percentage of
// the announced count, rounded halves to even and kept within 0..100; -1 when
// no positive count was announced.
int TransferPercent(qint64 bytes_so_far, qint64 announced_bytes);

}  // namespace kesta
