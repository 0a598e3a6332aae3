/*
 * Launches a detached program and ends this process without running destructors or exit handlers.
 */
#include "update/ProgramRestart.h"

#include <QProcess>
#include <QStringList>

#include <cstdlib>

namespace kesta {

bool StartProgram(const QString& program) { return QProcess::startDetached(program, QStringList()); }

void EndProcessAtOnce() { std::_Exit(0); }

}  // namespace kesta
