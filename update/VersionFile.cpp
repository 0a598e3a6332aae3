#include "update/VersionFile.h"

#include <algorithm>

#include "update/UpdateSignature.h"

namespace kesta {
namespace {

QStringList SplitLines(const QString& body) {
  QString text = body;
  // CR LF must be replaced before single CRs, or each pair would become two breaks and put empty
  // lines into the release notes.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  if (text.endsWith(QLatin1Char('\n'))) {
    text.chop(1);  // a final line break ends the last line, it starts no new one
  }
  if (text.isEmpty()) {
    return {};
  }
  return text.split(QLatin1Char('\n'));
}

bool IsBlankOrControl(QChar c) { return c.unicode() <= 0x20; }

QString TrimBlanksAndControls(const QString& text) {
  qsizetype first = 0;
  qsizetype last = text.size();
  while (first < last && IsBlankOrControl(text[first])) {
    ++first;
  }
  while (last > first && IsBlankOrControl(text[last - 1])) {
    --last;
  }
  return text.mid(first, last - first);
}

// SIZE: a byte count in decimal; SHA512: 128 hexadecimal digits, kept in lower case.
bool IsByteCount(const QString& value) {
  constexpr qsizetype kMaxDigits = 15;
  return !value.isEmpty() && value.size() <= kMaxDigits &&
         std::all_of(value.begin(), value.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool IsSha512Hex(const QString& value) {
  return value.size() == 128 && std::all_of(value.begin(), value.end(), [](QChar c) {
           return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
         });
}

// What one of the keys FILE, SIZE and SHA512 (with or without ".<target>")
// says of a download; false when the value is not valid for the key.
bool TakeDownloadLine(const QString& key, const QString& value, VersionFileDownload& download) {
  if (key == QLatin1String("FILE")) {
    if (!IsPlainFileName(value)) return false;
    download.FileName = value;
  } else if (key == QLatin1String("SIZE")) {
    if (!IsByteCount(value)) return false;
    download.Size = value.toLongLong();
  } else {
    if (!IsSha512Hex(value)) return false;
    download.Sha512Hex = value.toLower();
  }
  return true;
}

}  // namespace

bool IsPlainFileName(const QString& name) { return name.isEmpty() || IsPlainUpdateFileName(name.toStdString()); }

bool ParseVersionFile(const QString& body, VersionFileFields& fields, std::string_view target) {
  const QString target_suffix = QLatin1Char('.') + QString::fromUtf8(target.data(), target.size()).toUpper();
  // Only the release notes outlast a file: what an earlier file offered is gone.
  fields.LatestVersion.clear();
  fields.Download = {};
  fields.TargetDownload = {};
  bool valid = true;
  QStringList collected;
  QString block_name;
  bool collecting = false;
  int count = 0;
  fields.ReleaseNotesRead = false;
  for (const QString& line : SplitLines(body)) {
    if (collecting) {
      collected.append(line);
    }
    const qsizetype first_equals = line.indexOf(QLatin1Char('='));
    const QString key = (first_equals < 0 ? line : line.left(first_equals)).toUpper();
    const qsizetype second_equals = first_equals < 0 ? -1 : line.indexOf(QLatin1Char('='), first_equals + 1);
    QString value;
    if (first_equals >= 0) {
      const qsizetype end = second_equals < 0 ? line.size() : second_equals;
      value = TrimBlanksAndControls(line.mid(first_equals + 1, end - first_equals - 1));
    }
    if (key == QLatin1String("VERSION")) {
      if (second_equals >= 0 || !IsValidUpdateVersion(value.toStdString())) {
        valid = false;
      } else {
        fields.LatestVersion = value;
      }
      ++count;
    } else if (const QString base_key = key.section(QLatin1Char('.'), 0, 0);
               base_key == QLatin1String("FILE") || base_key == QLatin1String("SIZE") ||
               base_key == QLatin1String("SHA512")) {
      // A line for any system must be valid, so one file is valid or not for every build.
      VersionFileDownload ignored;
      VersionFileDownload& download =
          key == base_key ? fields.Download : (key == base_key + target_suffix ? fields.TargetDownload : ignored);
      if (!TakeDownloadLine(base_key, value, download)) {
        valid = false;
      }
    } else if (key == QLatin1String("TEXT")) {
      block_name = value;
      collecting = true;
      ++count;
    } else if (key == QLatin1String("ENDTEXT")) {
      if (block_name.toUpper() == QLatin1String("RELEASENOTES")) {
        if (!collected.isEmpty()) {
          collected.removeLast();  // the ENDTEXT line itself
        }
        fields.ReleaseNotes = collected;
        fields.ReleaseNotesRead = true;
      }
      collected.clear();
      collecting = false;
    }
  }
  return valid && count >= 2;
}

}  // namespace kesta
