/*
 * Supplies the resolution list's texts and cuts such a text into width and height strings, without
 * checking that they are numbers.
 */
#include "settings/ResolutionTemplates.h"

namespace kesta {

// The first three items must keep their places, since ResolutionTemplatePosition numbers them 0 to
// 2. The list is built on the first call and the reference stays good afterwards.
const QStringList& ResolutionTemplates() {
  static const QStringList templates = {
      "Default", "Custom", "Half of Current",
      "320x240-QVGA", "432x240-WQVGA", "640x480-VGA/MCGA", "800x480-WGA or WVGA, ASUS Eee PC",
      "800x600-SVGA", "1024x576-WXGA[5]", "320x240-Palm LoRes", "320x320-Palm HiRes",
      "320x480-Palm HiRes+", "176x208-Nokia 60 Series", "352x416-Nokia 60 Series (E70/N80)",
      "176x220-SonyEricsson phones", "256x192-NintendoDS/ZXSpectrum/TM9918", "480x272-PSP",
      "480x320-iPhone/HVGA", "800x352-Nokia E90", "1152x864-XGA+", "1152x900-Sun", "1280x720-WXGA",
      "1280x800-WXGA[7]", "1280x854-Apple PowerBook G4", "1280x960-SXVGA, Quad VGA", "1280x1024-SXGA",
      "1366x768-WXGA", "1440x900-WXGA+", "1400x1050-SXGA+[8]", "1600x1024-WSXGA", "1600x1200-UXGA",
      "1680x1050-WSXGA+", "1920x1200-WUXGA", "1920x1400-TXGA", "2048x1536-QXGA", "2560x1600-WQXGA",
      "2560x2048-QSXGA", "2800x2100-QSXGA+", "3200x2048-WQSXGA", "3200x2400-QUXGA", "3840x2400-WQUXGA",
      "3840x2160-QFHD aka 2160p", "4096x3072-HXGA", "5120x3200-WHXGA", "5120x4096-HSXGA",
      "6400x4096-WHSXGA", "6400x4800-HUXGA", "7680x4800-WHUXGA"};
  return templates;
}

// Cuts at the first "x", then at the first "-" after it: "1280x1024-SXGA" gives "1280" and "1024".
// "Default" has neither, so both parts stay empty, and "640x480" without a dash gives only the
// width.
ResolutionTexts SplitResolutionText(const QString& text) {
  ResolutionTexts parts;
  QString rest = text;
  const qsizetype x = rest.indexOf(QLatin1Char('x'));
  if (x >= 0) {
    parts.Width = rest.left(x);
    rest.remove(0, x + 1);
  }
  const qsizetype dash = rest.indexOf(QLatin1Char('-'));
  if (dash >= 0) parts.Height = rest.left(dash);
  return parts;
}

}  // namespace kesta
