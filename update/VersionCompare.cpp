/*
 * Orders version texts and decides whether a newer one is offered. Split cuts each version into a
 * release and a pre-release part; the releases are compared first, and the pre-release parts
 * matter only when the releases are equal. All comparisons return -1, 0 or 1, and numbers are
 * compared as digit texts, so their length is not limited by an integer type.
 */
#include "update/VersionCompare.h"

#include <QStringList>

#include <algorithm>

namespace kesta {
namespace {

// Accepts ASCII digits only; an empty text is not a number.
bool IsDecimal(const QString& part) {
  return !part.isEmpty() && std::all_of(part.begin(), part.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

int Sign(int order) { return order < 0 ? -1 : (order > 0 ? 1 : 0); }

// Numbers of any length: without leading zeros, the longer is the larger.
int CompareDecimals(QString a, QString b) {
  auto strip = [](QString& text) {
    qsizetype zeros = 0;
    // Stops before the last character, so "000" becomes "0" and not an empty text.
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
  // With equal lengths, character order is number order. "010" against "9" is settled above: "10"
  // has more digits, so the result is 1.
  return Sign(a.compare(b));
}

struct VersionParts {
  QString release;
  QString pre_release;
  bool is_pre_release = false;  // a "-" followed, even by nothing
};

VersionParts Split(const QString& version) {
  // Build data goes first, so a dash inside it does not count: "1.0+b-7" is a release.
  const QString ordered = version.section(QLatin1Char('+'), 0, 0);  // build data does not count
  const qsizetype dash = ordered.indexOf(QLatin1Char('-'));
  if (dash < 0) {
    return {ordered, {}, false};
  }
  // Only the first dash splits: "1.0-rc-1" gives "1.0" and "rc-1".
  return {ordered.left(dash), ordered.mid(dash + 1), true};
}

int CompareReleases(const QString& a, const QString& b) {
  const QStringList parts_a = a.split(QLatin1Char('.'));
  const QStringList parts_b = b.split(QLatin1Char('.'));
  const qsizetype count = std::max(parts_a.size(), parts_b.size());
  for (qsizetype i = 0; i < count; ++i) {
    // Filling up with "0" makes "1.0" equal to "1.0.0".
    auto part = [i](const QStringList& parts) {
      const QString text = i < parts.size() ? parts[i] : QString();
      return text.isEmpty() ? QStringLiteral("0") : text;
    };
    const QString pa = part(parts_a);
    const QString pb = part(parts_b);
    const int order = IsDecimal(pa) && IsDecimal(pb) ? CompareDecimals(pa, pb) : Sign(pa.compare(pb));
    if (order != 0) {
      return order;
    }
  }
  return 0;
}

int ComparePreReleases(const QString& a, const QString& b) {
  const QStringList ids_a = a.split(QLatin1Char('.'));
  const QStringList ids_b = b.split(QLatin1Char('.'));
  for (qsizetype i = 0; i < std::min(ids_a.size(), ids_b.size()); ++i) {
    const bool number_a = IsDecimal(ids_a[i]);
    const bool number_b = IsDecimal(ids_b[i]);
    int order = 0;
    if (number_a && number_b) {
      order = CompareDecimals(ids_a[i], ids_b[i]);
    } else if (number_a != number_b) {
      order = number_a ? -1 : 1;
    } else {
      order = Sign(ids_a[i].compare(ids_b[i]));
    }
    if (order != 0) {
      return order;
    }
  }
  // The shared identifiers are equal here, so the count decides: "beta" against "beta.1" gives 1 -
  // 2 = -1.
  return Sign(static_cast<int>(ids_a.size() - ids_b.size()));
}

}  // namespace

int CompareVersions(const QString& a, const QString& b) {
  const VersionParts parts_a = Split(a);
  const VersionParts parts_b = Split(b);
  if (const int order = CompareReleases(parts_a.release, parts_b.release); order != 0) {
    return order;
  }
  // Two releases give 0 - 0 = 0, and 1.0 against 1.0-beta gives 1 - 0 = 1.
  if (!parts_a.is_pre_release || !parts_b.is_pre_release) {
    // A release is above any of its pre-releases.
    return Sign(static_cast<int>(parts_b.is_pre_release) - static_cast<int>(parts_a.is_pre_release));
  }
  return ComparePreReleases(parts_a.pre_release, parts_b.pre_release);
}

bool IsPreRelease(const QString& version) { return Split(version).is_pre_release; }

// A program at 1.0 is not offered 1.1-beta, while one at 1.0-beta is offered 1.0.
bool IsOfferedUpdate(const QString& latest, const QString& running) {
  return CompareVersions(latest, running) > 0 && (!IsPreRelease(latest) || IsPreRelease(running));
}

}  // namespace kesta
