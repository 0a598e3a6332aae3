#pragma once

#include <QString>
#include <QStringList>

namespace kesta {

// The items of the resolution template list: "Default", "Custom",
// "Half of Current", then the named sizes as width "x" height "-" name.
const QStringList& ResolutionTemplates();

enum ResolutionTemplatePosition { kTemplateDefault = 0, kTemplateCustom = 1, kTemplateHalfOfCurrent = 2 };

// The width and height texts of a text of the form width "x" height "-" name.
// A missing separator counts as found at the start, so its part is empty.
struct ResolutionTexts {
  QString Width;
  QString Height;
};
ResolutionTexts SplitResolutionText(const QString& text);

}  // namespace kesta
