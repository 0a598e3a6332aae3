/*
 * Calls a handler and reports a std::exception by its UTF-8 text; anything else thrown passes on
 * to the caller.
 */
#include "settings/HandlerErrors.h"

#include <exception>

#include <QApplication>
#include <QMessageBox>

namespace kesta {

void RunHandler(QWidget* window, const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    QMessageBox::critical(window, QApplication::applicationName(), QString::fromUtf8(error.what()));
  }
}

}  // namespace kesta
