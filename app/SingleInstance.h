#pragma once

#include <QObject>
#include <QStringList>

class QLocalServer;

namespace kesta {

// One program per user: the first kesta listens on a local socket of the
// user's own; a later one hands its files over and ends.
class TSingleInstance : public QObject {
  Q_OBJECT
public:
  explicit TSingleInstance(QObject* parent = nullptr);

  // The socket's name: one per user and settings folder, so two users' programs never meet.
  static QString ServerName();
  // Gives Files (made absolute, since the first program has a folder of its
  // own) to the running program. True once it confirmed them within Timeout
  // (for the whole exchange); false when none answers, so this one starts itself.
  static bool HandOver(const QStringList& files, int timeout_ms);

  // Starts listening; a socket left behind by a program that ended is replaced.
  bool Listen();
  // Stops listening and removes the socket (also done when the object goes).
  void Close();

signals:
  // Files another kesta handed over (possibly none: it only asks to be shown).
  void FilesArrived(const QStringList& files);

private:
  void Accept();

  QLocalServer* server_ = nullptr;
};

}  // namespace kesta
