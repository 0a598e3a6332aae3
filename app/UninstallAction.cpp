/*
 * Puts a confirmation in front of Uninstall, handing it the running executable's path and a
 * callback that shows messages.
 */
#include "app/UninstallAction.h"

#include <QCoreApplication>
#include <QMessageBox>

#include "update/Uninstall.h"

namespace kesta {

void AskAndUninstall(QWidget* parent) {
  const QString title = QCoreApplication::applicationName();
  QMessageBox confirm(QMessageBox::Warning, title, kUninstallConfirmText, QMessageBox::Yes | QMessageBox::No,
                      parent);
  confirm.setDefaultButton(QMessageBox::No);
  // Escape counts as No, so only an explicit Yes goes on.
  confirm.setEscapeButton(QMessageBox::No);
  if (confirm.exec() != QMessageBox::Yes) return;
  // The callback holds title by reference, so it must not be called after this function returns.
  Uninstall(QCoreApplication::applicationFilePath(),
            [parent, &title](const QString& message) { QMessageBox::critical(parent, title, message); });
}

}  // namespace kesta
