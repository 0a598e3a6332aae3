#include "update/VersionCompare.h"

#include <QStringList>

#include <algorithm>

namespace kesta {
namespace {

bool IsDecimal(const QString& part) {
  return !part.isEmpty() && std::all_of(part.begin(), part.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Numbers of any length: without leading zeros, the longer is the larger.
int CompareDecimals(QString a, QString b) {
  auto strip = [](QString& text) {
    qsizetype zeros = 0;
    while (zeros + 1 < text.size() && text[zeros] == u'0') {
      ++zeros;
    }
    text.remove(0, zeros);
  };
  strip(a);
  strip(b);
  if (a.size() != b.size()) {
    return a.size() < b.size() ? -1 : 1;
  }
  return a.compare(b);
}

}  // namespace

int CompareVersions(const QString& a, const QString& b) {
  const QStringList parts_a = a.split(QLatin1Char('.'));
  const QStringList parts_b = b.split(QLatin1Char('.'));
  const qsizetype count = std::max(parts_a.size(), parts_b.size());
  for (qsizetype i = 0; i < count; ++i) {
    auto part = [i](const QStringList& parts) {
      const QString text = i < parts.size() ? parts[i] : QString();
      return text.isEmpty() ? QStringLiteral("0") : text;
    };
    const QString pa = part(parts_a);
    const QString pb = part(parts_b);
    const int order = IsDecimal(pa) && IsDecimal(pb) ? CompareDecimals(pa, pb) : pa.compare(pb);
    if (order != 0) {
      return order < 0 ? -1 : 1;
    }
  }
  return 0;
}

}  // namespace kesta
