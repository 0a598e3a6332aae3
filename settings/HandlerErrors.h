#pragma once

#include <functional>

class QWidget;

namespace kesta {

// Runs an event handler and shows an error that escapes it in an error
// message box, as the application's standard handler does; the window stays
// usable. Qt cannot carry an exception through its event loop, so every
// handler that can fail runs through here.
void RunHandler(QWidget* window, const std::function<void()>& handler);

}  // namespace kesta
