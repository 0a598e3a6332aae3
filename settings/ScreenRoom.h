#pragma once

#include <QSize>

class QWidget;

namespace kesta {

// The room a window may take on the screen it is on: the screen's free area
// less room for the window manager's title bar and borders, which are not
// known before the window is shown.
QSize ScreenRoom(const QWidget& window);

}  // namespace kesta
