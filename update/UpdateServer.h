#pragma once

#include <QString>
#include <QUrl>

namespace kesta {

// The update server's base address: the environment variable KESTA_UPDATE_URL
// when it is set and not empty, otherwise the address the program was built
// with; the path always ends with "/".
QUrl UpdateBaseUrl();

// The address of a file below the base address; characters that would change
// the address's meaning ("?", "#", "%", blanks) are percent-encoded.
QUrl UpdateFileUrl(const QUrl& base, const QString& file_name);

// The version file's address.
QUrl VersionFileUrl(const QUrl& base);

// The file the self-update downloads: the version file's "FILE" value without
// surrounding blanks, or "kesta.exe" when that is empty.
QString DownloadNameFor(const QString& update_file_name);

// The publisher's public key the program was built with, as hexadecimal text.
QString BuiltInUpdatePublicKey();

}  // namespace kesta
