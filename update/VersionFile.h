#pragma once

#include <QString>
#include <QStringList>

#include <string_view>

#include "update/BuildTarget.h"

namespace kesta {

// What the update server's lastversion.txt said. The fields keep their values
// from earlier reads where a file does not mention them.
struct VersionFileFields {
  QString LatestVersion;        // the last "VERSION" value read
  QString UpdateFileName;       // the last "FILE" value read; may be empty
  QString TargetFileName;       // the last "FILE.<target>" value read for this build's system; may be empty
  QStringList ReleaseNotes;     // lines of the last block named RELEASENOTES
  bool ReleaseNotesRead = false;  // whether the last file read ended a RELEASENOTES block
};

// A name below the update server's base address that stays there: no "/",
// no backslash, no "..", and none of these after %-escapes are decoded,
// however often. Empty is plain (the default name is used then).
bool IsPlainFileName(const QString& name);

// Reads a version file of KEY=VALUE lines (CR LF, LF or CR line ends) into
// fields. A key is the upper-cased text before the first "=", not trimmed; a
// value is the text up to a second "=", trimmed of blanks and control
// characters.
// "FILE.<target>" (e.g. FILE.linux-x86_64) names the download for one system,
// so one file serves several; a build takes the line of its own target and
// ignores the others. A "VERSION" line with a second "=", or whose value is
// empty or holds characters other than letters, digits, ".", "-" and "+",
// makes the whole file invalid and is not taken; so does a "FILE" or
// "FILE.<any target>" value that is not a plain file name.
// "TEXT=name" starts a block that the next "ENDTEXT" line ends;
// the lines between become the release notes when the name is RELEASENOTES
// in any letter case. An "ENDTEXT" line outside a block after a release-notes
// block empties the notes. True when the file holds at least two "VERSION"
// or "TEXT" lines together and no invalid line.
bool ParseVersionFile(const QString& body, VersionFileFields& fields,
                      std::string_view target = RunningBuildTarget());

}  // namespace kesta
