#pragma once

#include <QIcon>

namespace kesta {

// The program's icon: a strip of film with a frame marked, drawn at the usual sizes.
QIcon KestaIcon();

}  // namespace kesta
