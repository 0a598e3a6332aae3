/*
 * Ties a label to a control and filters the label's mouse events, so a left-button release inside
 * it acts on the control.
 */
#include "settings/LabelBuddy.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

namespace kesta {
namespace {

class LabelClick : public QObject {
public:
  // The label is also the QObject parent, so it deletes the filter with itself and label_ stays
  // valid.
  explicit LabelClick(QLabel* label) : QObject(label), label_(label) {}

protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonRelease) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // Looked up at each release, so a later setBuddy takes effect without a new filter.
    QWidget* control = label_->buddy();
    if (mouse->button() != Qt::LeftButton || !label_->rect().contains(mouse->position().toPoint()) ||
        control == nullptr || !control->isEnabled() || !control->isVisible()) {
      return false;
    }
    control->setFocus(Qt::MouseFocusReason);
    if (auto* check = qobject_cast<QCheckBox*>(control)) check->click();
    return true;
  }

private:
  QLabel* label_;
};

}  // namespace

void MakeBuddy(QLabel* label, QWidget* control) {
  label->setBuddy(control);
  label->installEventFilter(new LabelClick(label));
}

}  // namespace kesta
