#pragma once

#include <QObject>
#include <QStringList>
#include <functional>

namespace kesta {

// Accepts files dragged onto a widget. Accept sees the local names of the dragged
// files and decides; Drop follows an accepted drop with the keyboard state.
class TDropTarget : public QObject {
public:
  using AcceptHandler = std::function<bool(const QStringList& names)>;
  using DropHandler = std::function<void(Qt::KeyboardModifiers shift)>;

  TDropTarget(QWidget* target, AcceptHandler accept, DropHandler drop);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  AcceptHandler accept_;
  DropHandler drop_;
  bool accepted_ = false;
};

}  // namespace kesta
