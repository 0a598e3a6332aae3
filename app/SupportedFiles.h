#pragma once

#include <QString>
#include <QStringList>

namespace kesta {

// The extensions the drop target accepts, as one text.
inline constexpr const char* SupportedExtensions = "*.avi;*.mov;*.dv;*.mpg;*.mpeg;*.mp4;*.mpeg4;*.wmv";

// Keeps the names whose extension (from the last dot of the file-name part, dot
// included, lower-cased) occurs anywhere inside SupportedExtensions; a name without
// an extension goes. True when at least one name is left. The match is on the text,
// so ".mp" passes because ".mp4" contains it.
bool FilterSupportedFiles(QStringList& files);

// The Open dialog's filters: the supported movies first, then every file.
QString OpenDialogFilter();

// The last part of a path, after the last slash, backslash or colon.
QString FilePart(const QString& path);

}  // namespace kesta
