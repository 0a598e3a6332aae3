#include "update/HttpClient.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QTimer>

#include <algorithm>
#include <memory>

#include "core/Rounding.h"

namespace kesta {
namespace {

// What the network layer may hold of a body before it is read: a download of
// any size passes through this much memory.
constexpr qint64 kReadBufferBytes = 256 * 1024;

struct TransferState {
  QByteArray body;
  qint64 received = 0;
  qint64 announced = -1;
  bool began = false;
  QString failure;  // set before an abort, so the abort's own error does not hide the reason
  QElapsedTimer clock;
};

QNetworkRequest UpdaterRequest(const QUrl& url) {
  QNetworkRequest request(url);
  request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Mozilla/3.0 (compatible; Kesta Updater)"));
  request.setRawHeader("Accept", "text/html, */*");
  // Without compression the size limit counts the bytes that arrive and the
  // announced length can be checked against them.
  request.setRawHeader("Accept-Encoding", "identity");
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
  return request;
}

}  // namespace

HttpClient::HttpClient(QObject* parent) : QObject(parent), manager_(new QNetworkAccessManager(this)) {
  manager_->setProxy(QNetworkProxy::NoProxy);
}

void HttpClient::SetStallTimeout(int milliseconds) { stall_timeout_ms_ = milliseconds; }

void HttpClient::Abort(const Transfer& transfer) {
  if (transfer) {
    transfer->abort();
  }
}

HttpClient::Transfer HttpClient::Get(const QUrl& url, const TransferLimits& limits, QObject* context, Done done,
                                     Sink sink) {
  QPointer<QObject> guard(context);
  auto deliver = [guard, done](const HttpResult& result) {
    if (guard) {
      done(result);
    }
  };
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
    const QString error = QStringLiteral("Not an http or https address: ") + url.toString();
    QTimer::singleShot(0, this, [deliver, error] { deliver({false, {}, error}); });
    return {};
  }

  QNetworkReply* reply = manager_->get(UpdaterRequest(url));
  reply->setReadBufferSize(kReadBufferBytes);
  auto transfer = std::make_shared<TransferState>();
  transfer->clock.start();
  auto* stall = new QTimer(reply);
  stall->setSingleShot(true);
  stall->setInterval(stall_timeout_ms_);
  auto* deadline = new QTimer(reply);
  deadline->setInterval(std::clamp(limits.deadline_ms / 10, 10, 1000));
  auto fail = [reply, transfer](const QString& reason) {
    if (transfer->failure.isEmpty()) {
      transfer->failure = reason;
    }
    reply->abort();
  };
  auto begin = [this, reply, transfer, limits, fail] {
    if (transfer->began || !transfer->failure.isEmpty()) {
      return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status > 299) {
      fail(QStringLiteral("HTTP status %1").arg(status));
      return;
    }
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    transfer->announced = length.isValid() ? length.toLongLong() : -1;
    if (transfer->announced > limits.max_bytes) {
      fail(QStringLiteral("The server announces %1 bytes, more than the limit of %2")
               .arg(transfer->announced)
               .arg(limits.max_bytes));
      return;
    }
    transfer->began = true;
    emit WorkBegin(transfer->announced);
  };
  // Takes what has arrived; false when the transfer failed on it.
  auto take = [reply, transfer, limits, sink, fail] {
    const QByteArray piece = reply->readAll();
    transfer->received += piece.size();
    if (transfer->received > limits.max_bytes) {
      fail(QStringLiteral("The body is larger than the limit of %1 bytes").arg(limits.max_bytes));
      return false;
    }
    if (sink) {
      if (!piece.isEmpty() && !sink(piece)) {
        fail(QStringLiteral("The download could not be written to disk"));
        return false;
      }
    } else {
      transfer->body += piece;
    }
    return true;
  };

  connect(stall, &QTimer::timeout, reply, [fail, this] {
    fail(QStringLiteral("No data for %1 ms").arg(stall_timeout_ms_));
  });
  connect(deadline, &QTimer::timeout, reply, [fail, transfer, limits] {
    if (TransferOverdue(limits, transfer->clock.elapsed(), transfer->received)) {
      fail(QStringLiteral("The transfer ran out of time after %1 ms with %2 bytes")
               .arg(transfer->clock.elapsed())
               .arg(transfer->received));
    }
  });
  connect(reply, &QNetworkReply::metaDataChanged, this, [stall, begin] {
    stall->start();
    begin();
  });
  connect(reply, &QNetworkReply::readyRead, this, [this, transfer, stall, begin, take] {
    stall->start();
    begin();
    if (transfer->began && transfer->failure.isEmpty() && take()) {
      emit Work(transfer->received);
    }
  });
  connect(reply, &QNetworkReply::finished, this, [this, reply, transfer, stall, deadline, take, deliver] {
    stall->stop();
    deadline->stop();
    reply->deleteLater();
    if (transfer->began) {
      emit WorkEnd();
    }
    HttpResult result;
    if (!transfer->failure.isEmpty()) {
      result.error = transfer->failure;
    } else if (reply->error() != QNetworkReply::NoError) {
      result.error = reply->errorString();
    } else if (!transfer->began) {
      const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
      result.error = QStringLiteral("HTTP status %1").arg(status);
    } else if (!take()) {
      result.error = transfer->failure;
    } else if (transfer->announced >= 0 && transfer->received != transfer->announced) {
      result.error = QStringLiteral("The transfer ended after %1 of %2 bytes").arg(transfer->received).arg(transfer->announced);
    } else {
      result.ok = true;
      result.body = std::move(transfer->body);
    }
    deliver(result);
  });
  stall->start();
  deadline->start();
  return reply;
}

int TransferPercent(qint64 bytes_so_far, qint64 announced_bytes) {
  if (announced_bytes <= 0) {
    return -1;
  }
  const double percent = static_cast<double>(bytes_so_far) / static_cast<double>(announced_bytes) * 100.0;
  return static_cast<int>(std::clamp<std::int64_t>(Round(percent), 0, 100));
}

}  // namespace kesta
