#pragma once

#include <QObject>
#include <QStringList>
#include <functional>

namespace kesta {

// Accepts files dragged onto a widget. Accept sees the local names of the dragged
// files and decides; Drop follows an accepted drop with the keyboard state;
// Leave follows a drag that left the widget, accepted or not.
class TDropTarget : public QObject {
public:
  using AcceptHandler = std::function<bool(const QStringList& names)>;
  using DropHandler = std::function<void(Qt::KeyboardModifiers shift)>;
  using LeaveHandler = std::function<void()>;

  TDropTarget(QWidget* target, AcceptHandler accept, DropHandler drop, LeaveHandler leave);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  AcceptHandler accept_;
  DropHandler drop_;
  LeaveHandler leave_;
  bool accepted_ = false;
};

}  // namespace kesta
