#pragma once

#include <QString>

namespace kesta {

// The tray icon's animation: a pattern of hexadecimal digits, each the index of an
// icon, stepped one position per tick and repeated endlessly.
class TTrayAnimation {
public:
  explicit TTrayAnimation(int icon_count) : icon_count_(icon_count) {}

  const QString& AnimString() const { return anim_string_; }
  // Stores the pattern and moves to its first position.
  void SetAnimString(const QString& pattern);
  // 1-based position in the pattern; a value past its end wraps to 1.
  int AnimPos() const { return anim_pos_; }
  void SetAnimPos(int position);
  // One tick: the next position.
  void Step() { SetAnimPos(anim_pos_ + 1); }
  // A pattern of one character shows a still icon.
  bool Animates() const { return anim_string_.size() > 1; }
  // The icon of the current position: the digit read as hexadecimal, 0 for an
  // empty pattern or a digit without an icon.
  int IconIndex() const { return icon_index_; }

private:
  int icon_count_;
  QString anim_string_;
  int anim_pos_ = 0;
  int icon_index_ = 0;
};

}  // namespace kesta
