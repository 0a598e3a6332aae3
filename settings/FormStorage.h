#pragma once

#include <memory>

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace kesta {

// The program's settings storage: QSettings("Orlanfield", "Kesta"), the
// registry key on Windows and an INI file under the user's config folder elsewhere.
std::unique_ptr<QSettings> OpenAppStorage();

// Keeps a window's chosen control properties, its placement, its active control
// and a form version under one group of the storage. A property is named
// "component.Property"; its value is named component_Property. Encodings:
// - Checked, Visible: "TRUE" / "FALSE"; read as true for TRUE, YES, Y and as false
//   for FALSE, NO, N (any case); any other text leaves the control alone;
// - Text: the edit's text, or the list box's item text (a text that is no item
//   leaves the list box at position -1);
// - Lines: the memo's lines joined by CR LF;
// - SelectedColor: "$" + the Windows colour value (0x00BBGGRR) in upper-case hex, 6 digits at least;
// - Font: the font colour as SelectedColor, a comma, then QFont::toString();
// - ActivePage: the page's component name; Tag: the decimal integer in the widget's "Tag" property;
// - placement: "Flags" "0", "PixelsPerInch", "MinMaxPos" "-1,-1,-1,-1" and "NormPos" as
//   left,top,right,bottom of the normal window rectangle (right and bottom exclusive).
// A value that does not parse is skipped; every other value is still restored.
class TFormStorage {
public:
  static constexpr int kFormVersion = 1;

  TFormStorage(QWidget& form, QString group, QStringList properties);

  // Restores everything when the stored form version is at least 1; false when
  // nothing was restored. Restoring a value runs the control's change handler.
  bool Restore();
  void Save() const;
  // True when Restore found a usable window rectangle.
  bool PlacementRestored() const { return placement_restored_; }

private:
  void RestoreProperty(QSettings& storage, const QString& property);
  void SaveProperty(QSettings& storage, const QString& property) const;
  void RestorePlacement(QSettings& storage);
  void SavePlacement(QSettings& storage) const;

  QWidget& form_;
  QString group_;
  QStringList properties_;
  bool placement_restored_ = false;
};

}  // namespace kesta
