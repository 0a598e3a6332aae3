#pragma once

#include <QString>
#include <QStringList>

#include "media/SupportedFiles.h"

namespace kesta {

// The patterns of media/SupportedFiles.h as a QString.
QString SupportedPatterns();

// Keeps the names whose extension (from the last dot of the file-name part, dot
// included, lower-cased) occurs anywhere inside the supported patterns; a name without
// an extension goes. True when at least one name is left. The match is on the text,
// so ".mp" passes because ".mp4" contains it.
bool FilterSupportedFiles(QStringList& files);

// The Open dialog's filters: the supported movies first, then every file.
QString OpenDialogFilter();

// The last part of a path, after the last slash, backslash or colon.
QString FilePart(const QString& path);

}  // namespace kesta
