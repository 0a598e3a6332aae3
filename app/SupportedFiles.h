#pragma once

#include <QString>
#include <QStringList>

#include "media/SupportedFiles.h"

namespace kesta {

// The patterns of media/SupportedFiles.h as a QString.
QString SupportedPatterns();

// Keeps the names that media/'s one rule (HasSupportedExtension) accepts for their
// file-name part; True when at least one name is left. A name that is only an
// extension (".mp4") has no name part and goes.
bool FilterSupportedFiles(QStringList& files);

// The Open dialog's filters: the supported movies first, then every file.
QString OpenDialogFilter();

// The last part of a path, after the last slash, backslash or colon.
QString FilePart(const QString& path);

}  // namespace kesta
