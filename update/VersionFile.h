#pragma once

#include <QString>
#include <QtGlobal>
#include <QStringList>

#include <string_view>

#include "update/BuildTarget.h"

namespace kesta {

// What a version file says of one download: its "FILE", "SIZE" and "SHA512"
// lines (or those lines with ".<target>" for one system).
struct VersionFileDownload {
  QString FileName;   // may be empty: the default name is used then
  qint64 Size = -1;   // the signed size in bytes; -1 when not stated
  QString Sha512Hex;  // the signed SHA-512, lower-case; empty when not stated
};

// What the update server's lastversion.txt said. Each read starts afresh,
// except for the release notes, which a file without them leaves as they were.
struct VersionFileFields {
  QString LatestVersion;             // the last "VERSION" value read
  VersionFileDownload Download;      // the FILE, SIZE and SHA512 lines
  VersionFileDownload TargetDownload;  // the lines with ".<target>" of this build's system
  QStringList ReleaseNotes;          // lines of the last block named RELEASENOTES
  bool ReleaseNotesRead = false;     // whether the last file read ended a RELEASENOTES block
};

// A name right below the update server's base address (IsPlainUpdateFileName);
// empty is plain too (the default name is used then).
bool IsPlainFileName(const QString& name);

// Reads a version file of KEY=VALUE lines (CR LF, LF or CR line ends) into
// fields. A key is the upper-cased text before the first "=", not trimmed; a
// value is the text up to a second "=", trimmed of blanks and control
// characters.
// "FILE.<target>" (e.g. FILE.linux-x86_64) names the download for one system,
// so one file serves several; a build takes the line of its own target and
// ignores the others. "SIZE" and "SHA512" (and their ".<target>" forms) state
// the signed size and digest of that download, so a download can be checked
// before it starts and never grows past its size; older programs ignore
// them. A "VERSION" line with a second "=", or whose value is not a valid
// update version (IsValidUpdateVersion), makes the whole file invalid and is
// not taken; so does a "FILE" value that is not a plain file name, a "SIZE"
// that is not a decimal count or a "SHA512" that is not 128 hexadecimal
// digits, for any target.
// "TEXT=name" starts a block that the next "ENDTEXT" line ends;
// the lines between become the release notes when the name is RELEASENOTES
// in any letter case. An "ENDTEXT" line outside a block after a release-notes
// block empties the notes. True when the file holds at least two "VERSION"
// or "TEXT" lines together and no invalid line.
bool ParseVersionFile(const QString& body, VersionFileFields& fields,
                      std::string_view target = RunningBuildTarget());

}  // namespace kesta
