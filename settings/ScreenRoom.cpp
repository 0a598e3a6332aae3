#include "settings/ScreenRoom.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace kesta {
namespace {

// Room left around a window for its frame: the borders and, three times as
// high, the title bar.
constexpr int kFrameRoom = 16;

}  // namespace

QSize ScreenRoom(const QWidget& window) {
  const QScreen* screen = window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
  return screen->availableGeometry().size() - QSize(kFrameRoom, 3 * kFrameRoom);
}

}  // namespace kesta
