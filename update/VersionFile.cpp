/*
 * Reads the update server's version file into fields and judges whether file names are plain.
 * ParseVersionFile walks the lines once, carrying the open text block from line to line, and
 * stores accepted values as it meets them. Fields may therefore have changed even when it returns
 * false.
 */
#include "update/VersionFile.h"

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

bool HasPathPart(const QString& name) {
  return name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QStringLiteral(".."));
}

}  // namespace

bool IsPlainFileName(const QString& name) {
  QByteArray text = name.toUtf8();
  // Each round of decoding either leaves the text as it is or shortens it.
  while (true) {
    if (HasPathPart(QString::fromUtf8(text))) {
      return false;
    }
    // Decoding repeats so that nested escapes are found: "%252e%252e" becomes "%2e%2e", then "..",
    // which the next round's check refuses.
    const QByteArray decoded = QByteArray::fromPercentEncoding(text);
    if (decoded == text) {
      return true;
    }
    text = decoded;
  }
}

bool ParseVersionFile(const QString& body, VersionFileFields& fields, std::string_view target) {
  const QString file_key = QStringLiteral("FILE");
  const QString target_file_key = file_key + QLatin1Char('.') + QString::fromUtf8(target.data(), target.size()).toUpper();
  bool valid = true;
  QStringList collected;
  QString block_name;
  bool collecting = false;
  int count = 0;
  // Reset on each read, unlike the other fields, so the flag speaks of this body alone.
  fields.ReleaseNotesRead = false;
  for (const QString& line : SplitLines(body)) {
    // Collected before the key is looked at, so the closing ENDTEXT line lands in the list too and
    // is removed below.
    if (collecting) {
      collected.append(line);
    }
    const qsizetype first_equals = line.indexOf(QLatin1Char('='));
    // Without "=" the whole line is the key, which is how a bare "ENDTEXT" is recognised.
    const QString key = (first_equals < 0 ? line : line.left(first_equals)).toUpper();
    const qsizetype second_equals = first_equals < 0 ? -1 : line.indexOf(QLatin1Char('='), first_equals + 1);
    QString value;
    if (first_equals >= 0) {
      // The value stops at a second "=": "FILE=a=b" yields "a".
      const qsizetype end = second_equals < 0 ? line.size() : second_equals;
      value = TrimBlanksAndControls(line.mid(first_equals + 1, end - first_equals - 1));
    }
    if (key == QLatin1String("VERSION")) {
      // The same check guards the signed message, so a version accepted here can also be signed.
      if (second_equals >= 0 || !IsValidUpdateVersion(value.toStdString())) {
        valid = false;
      } else {
        fields.LatestVersion = value;
      }
      ++count;
    } else if (key == file_key || key.startsWith(file_key + QLatin1Char('.'))) {
      // A name for any system must be plain, so one file is valid or not for every build.
      if (!IsPlainFileName(value)) {
        valid = false;
      } else if (key == file_key) {
        fields.UpdateFileName = value;
      } else if (key == target_file_key) {
        fields.TargetFileName = value;
      }
    } else if (key == QLatin1String("TEXT")) {
      block_name = value;
      collecting = true;
      ++count;
    } else if (key == QLatin1String("ENDTEXT")) {
      if (block_name.toUpper() == QLatin1String("RELEASENOTES")) {
        // Outside a block the list is empty, and removeLast needs an element.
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
  // A refused VERSION line still counts, but valid stays false for the rest of the read.
  return valid && count >= 2;
}

}  // namespace kesta
