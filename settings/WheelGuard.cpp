#include "settings/WheelGuard.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QWheelEvent>

namespace kesta {
namespace {

class WheelToPage : public QObject {
public:
  explicit WheelToPage(QWidget* control) : QObject(control), control_(control) {}

protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() != QEvent::Wheel || control_->hasFocus()) return false;
    const auto* wheel = static_cast<QWheelEvent*>(event);
    QAbstractScrollArea* page = nullptr;
    for (QWidget* widget = control_->parentWidget(); widget != nullptr && page == nullptr; widget = widget->parentWidget()) {
      page = qobject_cast<QAbstractScrollArea*>(widget);
    }
    if (page != nullptr) {
      // Handed on explicitly: Qt does not pass a synthesized wheel event to the parents.
      QWidget* viewport = page->viewport();
      const QPointF at = viewport->mapFromGlobal(wheel->globalPosition());
      QWheelEvent forwarded(at, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(),
                            wheel->modifiers(), wheel->phase(), wheel->inverted(), wheel->source());
      QApplication::sendEvent(viewport, &forwarded);
    }
    return true;
  }

private:
  QWidget* control_;
};

}  // namespace

void GuardWheel(QWidget* control) {
  // A wheel turn over the control does not give it the focus either.
  control->setFocusPolicy(Qt::StrongFocus);
  control->installEventFilter(new WheelToPage(control));
}

}  // namespace kesta
