/*
 * Runs one file dialog, created on first use and then reused, and carries three values from one
 * showing to the next: the folder, the filter index and the first file chosen. Load has to run
 * before the first Execute for stored values to take effect; Execute applies them and replaces
 * them only after an accepted choice, and Save writes them out.
 */
#include "app/OpenFileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>

#include "app/SupportedFiles.h"

namespace kesta {

QFileDialog& TOpenFileDialog::Dialog() {
  if (dialog_ == nullptr) {
    dialog_ = new QFileDialog(parent_);
    dialog_->setObjectName(QStringLiteral("OpenFileDlg"));
    dialog_->setFileMode(QFileDialog::ExistingFiles);
    dialog_->setNameFilter(OpenDialogFilter());
    dialog_->setWindowTitle(QStringLiteral("Select and Index"));
  }
  return *dialog_;
}

QString TOpenFileDialog::InitialDir() const {
  return !folder_.isEmpty() && QFileInfo(folder_).isDir() ? folder_ : QDir::homePath();
}

QStringList TOpenFileDialog::Execute() {
  QFileDialog& dialog = Dialog();
  dialog.setDirectory(InitialDir());
  const QStringList filters = dialog.nameFilters();
  // An index outside the current list, such as 7 with two filters, leaves the dialog's own
  // selection.
  if (filter_index_ >= 0 && filter_index_ < filters.size()) dialog.selectNameFilter(filters[filter_index_]);
  // Only the name part is passed, so the old folder cannot override the start folder set above.
  if (!file_name_.isEmpty()) dialog.selectFile(QFileInfo(file_name_).fileName());
  if (dialog.exec() != QDialog::Accepted) return {};
  const QStringList files = dialog.selectedFiles();
  folder_ = dialog.directory().absolutePath();
  // An unknown filter gives -1, which the range check above skips next time.
  filter_index_ = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
  file_name_ = files.isEmpty() ? QString() : files.first();
  return files;
}

void TOpenFileDialog::Load(QSettings& storage) {
  filter_index_ = storage.value(QStringLiteral("OpenFileDlg_FilterIndex"), 0).toInt();
  folder_ = storage.value(QStringLiteral("OpenFileDlg_InitialDir")).toString();
  file_name_ = storage.value(QStringLiteral("OpenFileDlg_FileName")).toString();
}

void TOpenFileDialog::Save(QSettings& storage) const {
  storage.setValue(QStringLiteral("OpenFileDlg_FilterIndex"), filter_index_);
  storage.setValue(QStringLiteral("OpenFileDlg_InitialDir"), folder_);
  storage.setValue(QStringLiteral("OpenFileDlg_FileName"), file_name_);
}

}  // namespace kesta
