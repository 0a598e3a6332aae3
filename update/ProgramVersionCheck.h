#pragma once

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>

#include <functional>

namespace kesta {

class QuitGuard;

// The new program's trial run before it replaces the running one: it is
// started with --version and must end with exit code 0 within time_limit_ms,
// the last word of the first line it writes being a version (IsValidUpdateVersion). Which version it names is not compared: the signature has
// bound the offered version to these bytes already. done runs once,
// later, with an empty text on success and the reason otherwise, unless
// context has gone by then. The program runs in a process group of its own,
// and the whole group is ended when the check ends in any way, so nothing it
// started keeps running. StopVersionCheck stops it early; done then reports
// a failure.
inline constexpr int kVersionCheckTimeLimitMs = 10000;
using VersionCheckDone = std::function<void(const QString& failure)>;
// With a guard, the guard ends the group too when this process ends first.
QPointer<QProcess> StartVersionCheck(const QString& program, QObject* context, VersionCheckDone done,
                                     int time_limit_ms = kVersionCheckTimeLimitMs, const QuitGuard* guard = nullptr);

// Ends the check's whole process group; nothing when check is null or has ended.
void StopVersionCheck(QProcess* check);

// The version a program's --version output names: the last blank-separated
// word of its first line; empty when there is none.
QString AnsweredVersion(const QByteArray& output);

}  // namespace kesta
