#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

class QFileDialog;
class QSettings;
class QWidget;

namespace kesta {

// The main window's Open dialog. It is made when first used: Qt's file dialog
// writes its own state into the user's config folder when it is destroyed, so
// a session that never opens it leaves nothing there. It starts in the folder
// last used (the home folder at first, or when that folder is gone) and keeps
// the folder, the filter and the file chosen in Kesta's own settings.
class TOpenFileDialog {
public:
  explicit TOpenFileDialog(QWidget* parent) : parent_(parent) {}

  // Shows the dialog modally: the files chosen, none when it was cancelled.
  QStringList Execute();
  // The folder the dialog starts in.
  QString InitialDir() const;

  // Reads and writes "OpenFileDlg_FilterIndex", "OpenFileDlg_InitialDir" and
  // "OpenFileDlg_FileName" in the storage's current group.
  void Load(QSettings& storage);
  void Save(QSettings& storage) const;

private:
  QFileDialog& Dialog();

  QWidget* parent_;
  QPointer<QFileDialog> dialog_;  // owned by the parent once made
  QString folder_;
  int filter_index_ = 0;
  QString file_name_;
};

}  // namespace kesta
