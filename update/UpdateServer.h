#pragma once

#include <QString>
#include <QUrl>

#include "update/VersionFile.h"

namespace kesta {

// The update server's base address: the environment variable KESTA_UPDATE_URL
// when it is set and not empty, otherwise the address the program was built
// with; the path always ends with "/". Empty when that address is a
// placeholder (IsPlaceholderAddress): the build has no update server then and
// never looks one up.
QUrl UpdateBaseUrl();

// True for an address whose host is the reserved top-level name "example" or
// lies below it, such as the default build's updates.orlanfield.example, in
// any letter case and with or without the final dot.
bool IsPlaceholderAddress(const QUrl& url);

// The address of a file below the base address; characters that would change
// the address's meaning ("/", "?", "#", "%", blanks) are percent-encoded.
QUrl UpdateFileUrl(const QUrl& base, const QString& file_name);

// The version file's address.
QUrl VersionFileUrl(const QUrl& base);

// What the self-update downloads: the version file's "FILE.<target>" lines for
// this build's system (with their SIZE and SHA512), else its plain "FILE"
// lines; the platform's program name ("kesta", "kesta.exe" on Windows) when
// neither names a file.
VersionFileDownload DownloadFor(const VersionFileFields& fields);

// The publisher's public key the program was built with, as hexadecimal text.
QString BuiltInUpdatePublicKey();

}  // namespace kesta
