#pragma once

#include <QObject>

class QSocketNotifier;

namespace kesta {

// Turns SIGTERM (what a desktop session sends its programs at logout or
// shutdown) into a signal of the interface thread. The handler only writes a
// byte to a pipe; the event loop reads it, so whatever the program does on the
// way out (saving its state, removing its socket) runs outside the handler.
// One at a time; SIGTERM's former handling comes back when it goes.
class TTerminationSignal : public QObject {
  Q_OBJECT
public:
  explicit TTerminationSignal(QObject* parent = nullptr);
  ~TTerminationSignal() override;

signals:
  void Terminated();

private:
  void Arrived();

  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace kesta
