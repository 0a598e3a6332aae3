#pragma once

class QWidget;

namespace kesta {

// The "&Uninstall Kesta" command: asks with Yes and No, No being the default
// so that Enter keeps the program, and on Yes removes the running program and
// its settings. Failures are shown in message boxes over parent; after a
// successful uninstall the process has ended.
void AskAndUninstall(QWidget* parent);

}  // namespace kesta
