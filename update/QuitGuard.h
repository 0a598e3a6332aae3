#pragma once

#include <QProcess>
#include <QString>
#include <QtGlobal>

namespace kesta {

// Cleans up after an update when this process ends before it can do so
// itself: Exit ends it at once, a signal may end it, it may crash. While a
// guard lives, a small helper process (a shell) waits on a connection from
// this one; when that closes without the guard having said goodbye, the
// helper removes the temporary file and ends the process group it was told
// of, then ends itself. On Windows the guard holds a job object that ends
// every process in it when its last handle closes, which happens when the
// guard ends or this process does, however; the temporary file is left
// there and removed at the next update.
class QuitGuard {
public:
  // Starts the helper.
  QuitGuard();
  // Says goodbye: the helper ends without touching anything.
  ~QuitGuard();
  QuitGuard(const QuitGuard&) = delete;
  QuitGuard& operator=(const QuitGuard&) = delete;

  // The file the helper removes; told before the file is created, so it
  // never exists unguarded.
  void WatchFile(const QString& path);
  // For a child process between fork and exec (the new program's trial
  // run): it becomes the leader of a process group of its own, which the
  // helper ends too. Told before the child runs anything, so nothing it
  // starts escapes. Makes only async-signal-safe calls.
  void LeadGroupInChild() const;
  // Windows: the process is created inside the guard's job, so it and
  // whatever it starts end with the guard (Windows 10 and later).
  void StartInJob(QProcess& process) const;

private:
  int connection_ = -1;  // this process's end of the connection
  qint64 helper_ = -1;
  void* job_ = nullptr;  // Windows: the job object's handle
};

}  // namespace kesta
