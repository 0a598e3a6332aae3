/*
 * Works out where updates come from and what to fetch: the base address, the addresses of files
 * below it and the download that suits this build. UpdateFileUrl relies on the final slash that
 * UpdateBaseUrl ensures.
 */
#include "update/UpdateServer.h"

#include "update/BuildTarget.h"
#include "update/UpdateBuildConfig.h"

namespace kesta {

QUrl UpdateBaseUrl() {
  QString text = qEnvironmentVariable("KESTA_UPDATE_URL");
  if (text.isEmpty()) {
    text = QString::fromUtf8(kBuiltInUpdateUrl);
  }
  QUrl url(text);
  if (IsPlaceholderAddress(url)) {
    return {};
  }
  // Without the slash, /updates and lastversion.txt would join to /updateslastversion.txt.
  if (!url.path().endsWith(QLatin1Char('/'))) {
    url.setPath(url.path() + QLatin1Char('/'));
  }
  return url;
}

bool IsPlaceholderAddress(const QUrl& url) {
  QString host = url.host().toLower();
  if (host.endsWith(QLatin1Char('.'))) {
    host.chop(1);  // the fully qualified form names the same host
  }
  return host == QLatin1String("example") || host.endsWith(QLatin1String(".example"));
}

QUrl UpdateFileUrl(const QUrl& base, const QString& file_name) {
  QUrl url = base;
  url.setQuery(QString());
  url.setFragment(QString());
  // Both halves are already percent-encoded, and StrictMode takes them as they stand: "a b%" stays
  // a%20b%25.
  url.setPath(base.path(QUrl::FullyEncoded) + QString::fromLatin1(QUrl::toPercentEncoding(file_name)),
              QUrl::StrictMode);
  return url;
}

QUrl VersionFileUrl(const QUrl& base) { return UpdateFileUrl(base, QStringLiteral("lastversion.txt")); }

VersionFileDownload DownloadFor(const VersionFileFields& fields) {
  VersionFileDownload download =
      fields.TargetDownload.FileName.isEmpty() ? fields.Download : fields.TargetDownload;
  if (download.FileName.isEmpty()) {
    download.FileName = QString::fromUtf8(kDefaultProgramName);
  }
  return download;
}

QString BuiltInUpdatePublicKey() { return QString::fromUtf8(kBuiltInUpdatePublicKey); }

}  // namespace kesta
