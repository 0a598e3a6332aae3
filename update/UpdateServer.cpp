#include "update/UpdateServer.h"

#include "update/UpdateBuildConfig.h"

namespace kesta {

QUrl UpdateBaseUrl() {
  QString text = qEnvironmentVariable("KESTA_UPDATE_URL");
  if (text.isEmpty()) {
    text = QString::fromUtf8(kBuiltInUpdateUrl);
  }
  QUrl url(text);
  if (!url.path().endsWith(QLatin1Char('/'))) {
    url.setPath(url.path() + QLatin1Char('/'));
  }
  return url;
}

QUrl UpdateFileUrl(const QUrl& base, const QString& file_name) {
  QUrl url = base;
  url.setQuery(QString());
  url.setFragment(QString());
  url.setPath(base.path(QUrl::FullyEncoded) + QString::fromLatin1(QUrl::toPercentEncoding(file_name, "/")),
              QUrl::StrictMode);
  return url;
}

QUrl VersionFileUrl(const QUrl& base) { return UpdateFileUrl(base, QStringLiteral("lastversion.txt")); }

QString DownloadNameFor(const QString& update_file_name) {
  const QString name = update_file_name.trimmed();
  return name.isEmpty() ? QStringLiteral("kesta.exe") : name;
}

QString BuiltInUpdatePublicKey() { return QString::fromUtf8(kBuiltInUpdatePublicKey); }

}  // namespace kesta
