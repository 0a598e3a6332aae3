/*
 * Steps through a pattern of hexadecimal digits, working out the icon index anew at each change of
 * position.
 */
#include "app/TrayAnimation.h"

namespace kesta {

void TTrayAnimation::SetAnimString(const QString& pattern) {
  anim_string_ = pattern;
  SetAnimPos(1);
}

void TTrayAnimation::SetAnimPos(int position) {
  if (position > anim_string_.size() || position < 1) position = 1;
  anim_pos_ = position;
  int index = 0;
  if (!anim_string_.isEmpty()) {
    bool ok = false;
    index = QString(anim_string_[position - 1]).toInt(&ok, 16);
    if (!ok) index = 0;
  }
  // With 4 icons, "3" shows icon 3, while "A" (10) falls back to 0.
  icon_index_ = index < icon_count_ ? index : 0;
}

}  // namespace kesta
