/*
 * Starts HTTP GET transfers and turns byte counts into a progress percentage. Get checks the
 * address, wraps done so that it is skipped once its context is gone, and hands the work to an
 * HttpTransfer, which Abort can end early.
 */
#include "update/HttpClient.h"

#include <QNetworkCookieJar>
#include <QTimer>

#include <algorithm>

#include "core/Rounding.h"
#include "update/HttpTransfer.h"

namespace kesta {

HttpClient::HttpClient(QObject* parent) : QObject(parent), cookies_(new QNetworkCookieJar(this)) {}

HttpClient::~HttpClient() = default;

void HttpClient::SetStallTimeout(int milliseconds) { stall_timeout_ms_ = milliseconds; }

void HttpClient::Abort(const Transfer& transfer) {
  if (transfer) {
    transfer->Fail(QStringLiteral("Cancelled"));
  }
}

HttpClient::Transfer HttpClient::Get(const QUrl& url, const TransferLimits& limits, QObject* context, Done done,
                                     Sink sink) {
  QPointer<QObject> guard(context);
  auto deliver = [guard, done = std::move(done)](const HttpResult& result) {
    if (guard) {
      done(result);
    }
  };
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || url.host().isEmpty() ||
      (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
    const QString error = QStringLiteral("Not an http or https address: ") + url.toString();
    // Reported through the event loop, so done does not run before Get has returned.
    QTimer::singleShot(0, this, [deliver, error] { deliver({false, {}, error}); });
    return {};
  }
  auto* transfer = new HttpTransfer(*this, url, limits, std::move(deliver), std::move(sink));
  transfer->Start();
  return transfer;
}

int TransferPercent(qint64 bytes_so_far, qint64 announced_bytes) {
  if (announced_bytes <= 0) {
    return -1;
  }
  const double percent = static_cast<double>(bytes_so_far) / static_cast<double>(announced_bytes) * 100.0;
  // 1 of 8 bytes is 12.5 and gives 12, 3 of 8 is 37.5 and gives 38; more bytes than announced stay
  // at 100.
  return static_cast<int>(std::clamp<std::int64_t>(Round(percent), 0, 100));
}

}  // namespace kesta
