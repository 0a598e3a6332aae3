#pragma once

class QWidget;

namespace kesta {

// Keeps the mouse wheel from changing a list box or number box the user has
// not clicked into: over such a control the wheel scrolls the page that holds
// it, so scrolling a long page never picks another item on the way. Once the
// control has the focus (a click or Tab), the wheel steps through its values as usual.
void GuardWheel(QWidget* control);

}  // namespace kesta
