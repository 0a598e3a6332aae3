#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QLineEdit>
#include <QPointer>
#include <QString>

namespace kesta {

class TBalloonHint;

// The range of one numeric edit field and the value put back when a text is refused.
class TEditLimit {
public:
  TEditLimit(QLineEdit* edit, std::int32_t min_value, std::int32_t max_value, std::int32_t last_value);

  QLineEdit* Edit() const { return edit_; }
  const QString& EditName() const { return edit_name_; }
  std::int32_t MinValue() const { return min_value_; }
  std::int32_t MaxValue() const { return max_value_; }
  std::int32_t LastValue() const { return last_value_; }
  void SetLastValue(std::int32_t value) { last_value_ = value; }

  // True when the field holds a whole number within the range; any other text counts as -1.
  // Swaps the bounds for good when they were given the wrong way round.
  bool InRange();
  // Puts LastValue back into the field, which runs its change handler.
  void RestoreValue();

private:
  QPointer<QLineEdit> edit_;
  QString edit_name_;
  std::int32_t min_value_;
  std::int32_t max_value_;
  std::int32_t last_value_;
};

// The limits of one dialog's numeric fields, in the order they were added.
class TEditLimits {
public:
  void AddLimit(QLineEdit* edit, std::int32_t min_value, std::int32_t max_value, std::int32_t value);
  void SetBalloon(TBalloonHint* balloon) { balloon_ = balloon; }

  // Checks a field that changed: white when no limit refuses it; otherwise
  // light red, the range as its hover hint, a "Range Error" balloon for 5 s,
  // the last good value back and selected, and false.
  bool Validate(QLineEdit* sender);
  // Takes every field's current whole-number value as the value to restore.
  void CaptureValues();

  const std::vector<std::unique_ptr<TEditLimit>>& Limits() const { return limits_; }
  TEditLimit* Find(const QString& edit_name) const;

  static QString RangeMessage(std::int32_t min_value, std::int32_t max_value);
  static const QColor& AcceptedColor();
  static const QColor& RefusedColor();

private:
  std::vector<std::unique_ptr<TEditLimit>> limits_;
  TBalloonHint* balloon_ = nullptr;
};

}  // namespace kesta
