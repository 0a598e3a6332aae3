#pragma once

class QLabel;
class QWidget;

namespace kesta {

// Makes the label stand for its control: the label becomes the control's
// buddy, and a click on the label ticks or unticks a check box, or puts the
// focus into any other control, as a click on the control itself would.
// A hidden or disabled control ignores the click. setBuddy may move the
// label to another control later.
void MakeBuddy(QLabel* label, QWidget* control);

}  // namespace kesta
