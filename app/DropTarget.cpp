#include "app/DropTarget.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace kesta {
namespace {

QStringList LocalNames(const QMimeData* data) {
  QStringList names;
  if (data == nullptr) return names;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) names << url.toLocalFile();
  }
  return names;
}

}  // namespace

TDropTarget::TDropTarget(QWidget* target, AcceptHandler accept, DropHandler drop, LeaveHandler leave)
    : QObject(target), accept_(std::move(accept)), drop_(std::move(drop)), leave_(std::move(leave)) {
  setObjectName(QStringLiteral("DropTarget"));
  target->setAcceptDrops(true);
  target->installEventFilter(this);
}

bool TDropTarget::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter: {
      auto* drag = static_cast<QDragEnterEvent*>(event);
      accepted_ = drag->mimeData()->hasUrls() && accept_(LocalNames(drag->mimeData()));
      // The enter is taken even for a refused drag, with no action: only the
      // widget that took it hears when the drag leaves. The drag's moves and
      // its drop refuse it.
      drag->setDropAction(accepted_ ? drag->proposedAction() : Qt::IgnoreAction);
      drag->accept();
      return true;
    }
    case QEvent::DragLeave:
      accepted_ = false;
      leave_();
      return true;
    case QEvent::DragMove:
      if (accepted_) {
        static_cast<QDragMoveEvent*>(event)->acceptProposedAction();
      } else {
        event->ignore();
      }
      return true;
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      if (!accepted_) return true;
      drop->acceptProposedAction();
      accepted_ = false;
      drop_(drop->modifiers());
      return true;
    }
    default:
      return QObject::eventFilter(watched, event);
  }
}

}  // namespace kesta
