/*
 * Runs one HTTP/1.1 GET over a plain or TLS socket and hands back a body held in memory, or feeds
 * it piece by piece to a sink. Start arms the timers and connects, SendRequest writes the request,
 * and Read passes what arrives to reader_, calling BeginBody when the head is complete and
 * TakeBody for body bytes. Success goes straight to End, failure goes there through Fail. Signals
 * and the sink run foreign code that may end the transfer in mid-read, so ended_ is checked again
 * after them.
 */
#include "update/HttpTransfer.h"

#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <climits>

namespace kesta {
namespace {

// What the connection may hold of a body before it is read: a download of
// any size passes through this much memory.
constexpr qint64 kReadBufferBytes = 256 * 1024;

// Path and query go out percent-encoded, so a blank in the URL cannot split the request line. Host
// h, port 8080, path /a and query b=1 give "GET /a?b=1 HTTP/1.1" and "Host: h:8080".
QByteArray RequestText(const QUrl& url, const QList<QNetworkCookie>& cookies) {
  QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
  if (target.isEmpty()) {
    target = "/";
  }
  if (url.hasQuery()) {
    target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
  }
  QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
  if (host.contains(':')) {
    host = '[' + host + ']';  // an IPv6 address
  }
  if (url.port() != -1) {
    host += ':' + QByteArray::number(url.port());
  }
  QByteArray text = "GET " + target + " HTTP/1.1\r\nHost: " + host +
                    "\r\nUser-Agent: Mozilla/3.0 (compatible; Kesta Updater)\r\nAccept: text/html, */*\r\n"
                    // Without compression the size limit counts the bytes that
                    // arrive and the announced length can be checked against them.
                    "Accept-Encoding: identity\r\nConnection: close\r\n";
  if (!cookies.isEmpty()) {
    QList<QByteArray> pairs;
    for (const QNetworkCookie& cookie : cookies) {
      pairs << cookie.toRawForm(QNetworkCookie::NameAndValueOnly);
    }
    text += "Cookie: " + pairs.join("; ") + "\r\n";
  }
  return text + "\r\n";
}

}  // namespace

HttpTransfer::HttpTransfer(HttpClient& client, const QUrl& url, const TransferLimits& limits, HttpClient::Done done,
                           HttpClient::Sink sink)
    : QObject(&client),
      client_(client),
      url_(url),
      limits_(limits),
      done_(std::move(done)),
      sink_(std::move(sink)),
      stall_(new QTimer(this)),
      pace_check_(new QTimer(this)),
      pace_(limits) {}

void HttpTransfer::Start() {
  const bool tls = url_.scheme().toLower() == QLatin1String("https");
  socket_ = tls ? new QSslSocket(this) : new QTcpSocket(this);
  socket_->setProxy(QNetworkProxy::NoProxy);
  socket_->setReadBufferSize(kReadBufferBytes);
  stall_->setSingleShot(true);
  stall_->setInterval(client_.stall_timeout_ms_);
  // A tenth of the shorter of deadline and window, so either is met to within 10 %.
  const int shortest = std::min(limits_.deadline_ms > 0 ? limits_.deadline_ms : INT_MAX,
                                limits_.window_ms > 0 ? limits_.window_ms : INT_MAX);
  // With a deadline of 60000 ms and a window of 5000 ms the check runs every 500 ms. A limit of 0
  // or less drops out as INT_MAX; with neither set the clamp gives 1000 ms.
  pace_check_->setInterval(std::clamp(shortest / 10, 10, 1000));
  // Only Read restarts this timer, so name look-up, connecting, the TLS handshake and the wait for
  // the first response bytes share a single interval.
  connect(stall_, &QTimer::timeout, this,
          [this] { Fail(QStringLiteral("No data for %1 ms").arg(stall_->interval())); });
  connect(pace_check_, &QTimer::timeout, this, [this] {
    if (pace_.Overdue(clock_.elapsed(), received_)) {
      Fail(QStringLiteral("The transfer ran out of time after %1 ms with %2 bytes").arg(clock_.elapsed()).arg(received_));
    }
  });
  connect(socket_, &QAbstractSocket::readyRead, this, &HttpTransfer::Read);
  connect(socket_, &QAbstractSocket::disconnected, this, &HttpTransfer::ConnectionEnded);
  // A close by the server may be the regular end of a body, so it goes to ConnectionEnded, where
  // the reader decides; other errors fail at once.
  connect(socket_, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
    if (error == QAbstractSocket::RemoteHostClosedError) {
      ConnectionEnded();
    } else {
      Fail(socket_->errorString());
    }
  });
  clock_.start();
  stall_->start();
  pace_check_->start();
  const quint16 port = url_.port(tls ? 443 : 80);
  if (tls) {
    auto* ssl = static_cast<QSslSocket*>(socket_);
    connect(ssl, &QSslSocket::encrypted, this, &HttpTransfer::SendRequest);
    ssl->connectToHostEncrypted(url_.host(), port);
  } else {
    connect(socket_, &QAbstractSocket::connected, this, &HttpTransfer::SendRequest);
    socket_->connectToHost(url_.host(), port);
  }
}

void HttpTransfer::SendRequest() {
  if (!ended_) {
    socket_->write(RequestText(url_, client_.cookies_->cookiesForUrl(url_)));
  }
}

void HttpTransfer::Read() {
  while (!ended_ && socket_->bytesAvailable() > 0) {
    stall_->start();
    const QByteArray data = socket_->read(kReadBufferBytes);
    // Noted before Take so that BeginBody runs once, for the piece that completes the head. That
    // piece may carry body bytes too, so BeginBody comes before TakeBody.
    const bool head_was_read = reader_.HeadRead();
    QByteArray body;
    if (!reader_.Take(data, body)) {
      Fail(reader_.Error());
      return;
    }
    if (!head_was_read && reader_.HeadRead() && !BeginBody()) {
      return;
    }
    if (!body.isEmpty() && !TakeBody(body)) {
      return;
    }
    if (reader_.Complete()) {
      End({true, std::move(body_), {}});
    }
  }
}

void HttpTransfer::ConnectionEnded() {
  Read();  // what arrived before the end
  if (ended_) {
    return;
  }
  // With the response not yet complete, the reader decides whether the close is a valid end or a
  // truncation.
  if (!reader_.TakeEnd()) {
    Fail(reader_.Error());
    return;
  }
  End({true, std::move(body_), {}});
}

bool HttpTransfer::BeginBody() {
  QList<QNetworkCookie> cookies;
  for (const auto& [name, value] : reader_.Headers()) {
    if (name == "set-cookie") {
      cookies += QNetworkCookie::parseCookies(value);
    }
  }
  // Cookies are stored before the status is looked at, so those of an error response or a redirect
  // are kept as well.
  if (!cookies.isEmpty()) {
    client_.cookies_->setCookiesFromUrl(cookies, url_);
  }
  const int status = reader_.Status();
  if (status < 200 || status > 299) {
    Fail(QStringLiteral("HTTP status %1").arg(status));
    return false;
  }
  const qint64 announced = reader_.AnnouncedLength();
  if (limits_.expected_bytes >= 0 && announced >= 0 && announced != limits_.expected_bytes) {
    Fail(QStringLiteral("The server announces %1 bytes, but the file has %2").arg(announced).arg(limits_.expected_bytes));
    return false;
  }
  if (announced > limits_.max_bytes) {
    Fail(QStringLiteral("The server announces %1 bytes, more than the limit of %2").arg(announced).arg(limits_.max_bytes));
    return false;
  }
  // Set before the signal, so that End sends WorkEnd even when a receiver cancels during
  // WorkBegin.
  began_ = true;
  emit client_.WorkBegin(announced);
  return !ended_;  // a receiver may have cancelled the transfer
}

bool HttpTransfer::TakeBody(const QByteArray& piece) {
  // Counted before the piece is handed on, so the excess never reaches the sink: with 1000 bytes
  // expected and 900 received, a piece of 200 gives 1100 and fails whole.
  received_ += piece.size();
  if (limits_.expected_bytes >= 0 && received_ > limits_.expected_bytes) {
    Fail(QStringLiteral("The body is longer than the file's %1 bytes").arg(limits_.expected_bytes));
    return false;
  }
  if (received_ > limits_.max_bytes) {
    Fail(QStringLiteral("The body is larger than the limit of %1 bytes").arg(limits_.max_bytes));
    return false;
  }
  if (!sink_) {
    body_ += piece;
  } else if (!sink_(piece)) {
    Fail(QStringLiteral("The download could not be written to disk"));
    return false;
  }
  emit client_.Work(received_);
  return !ended_;
}

void HttpTransfer::Fail(const QString& reason) {
  if (!ended_) {
    End({false, {}, reason});
  }
}

void HttpTransfer::End(HttpResult result) {
  // Set before abort, which can emit disconnected at once and so call ConnectionEnded; the flag
  // makes that call return without a second outcome.
  ended_ = true;
  stall_->stop();
  pace_check_->stop();
  socket_->abort();
  // Delivered on the next turn, so whoever ended the transfer is not re-entered.
  QTimer::singleShot(0, this, [this, result = std::move(result)] {
    if (began_) {
      emit client_.WorkEnd();
    }
    done_(result);
    deleteLater();
  });
}

}  // namespace kesta
