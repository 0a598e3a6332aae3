/*
 * Checks numeric fields against their ranges and puts a stored value back when one is refused.
 * TEditLimits owns one TEditLimit per AddLimit call; Validate runs the limits of the changed field
 * and hands a refusal to the balloon, if one is set. The value restored is the one given to
 * AddLimit until CaptureValues or SetLastValue replaces it.
 */
#include "settings/EditLimits.h"

#include <optional>
#include <utility>

#include "core/Convert.h"
#include "core/Error.h"

#include "settings/BalloonHint.h"
#include "settings/WindowsColor.h"

namespace kesta {
namespace {

constexpr int kRangeErrorTimeout = 5000;

// The field's text as the settings readers convert it, or nothing when it is no whole number.
std::optional<std::int32_t> WholeNumber(const QString& text) {
  // StrToInt reports text it cannot convert by throwing an Error, which becomes an empty result
  // here.
  try {
    return StrToInt(text.toStdString());
  } catch (const Error&) {
    return std::nullopt;
  }
}

// The disabled look (a field of the "Default" template) stays the style's own.
void SetBaseColor(QLineEdit* edit, const QColor& color) {
  QPalette colours = edit->palette();
  colours.setColor(QPalette::Active, QPalette::Base, color);
  colours.setColor(QPalette::Inactive, QPalette::Base, color);
  edit->setPalette(colours);
}

}  // namespace

// The edit must exist, as its name is read here; a later rename does not reach EditName or Find.
TEditLimit::TEditLimit(QLineEdit* edit, std::int32_t min_value, std::int32_t max_value, std::int32_t last_value)
    : edit_(edit), edit_name_(edit->objectName()), min_value_(min_value), max_value_(max_value),
      last_value_(last_value) {}

bool TEditLimit::InRange() {
  if (max_value_ < min_value_) std::swap(min_value_, max_value_);
  // With a range of 1 to 100, "abc" counts as -1 and is refused like 0 or 101.
  const std::int32_t value = WholeNumber(edit_->text()).value_or(-1);
  return min_value_ <= value && value <= max_value_;
}

void TEditLimit::RestoreValue() { edit_->setText(QString::number(last_value_)); }

void TEditLimits::AddLimit(QLineEdit* edit, std::int32_t min_value, std::int32_t max_value, std::int32_t value) {
  limits_.push_back(std::make_unique<TEditLimit>(edit, min_value, max_value, value));
}

TEditLimit* TEditLimits::Find(const QString& edit_name) const {
  for (const auto& limit : limits_) {
    if (limit->EditName() == edit_name) return limit.get();
  }
  return nullptr;
}

bool TEditLimits::Validate(QLineEdit* sender) {
  SetBaseColor(sender, AcceptedColor());
  for (const auto& limit : limits_) {
    // A field may have several limits; the first that refuses it ends the check.
    if (limit->Edit() != sender || limit->InRange()) continue;
    SetBaseColor(sender, RefusedColor());
    const QString message = RangeMessage(limit->MinValue(), limit->MaxValue());
    sender->setToolTip(message);
    if (balloon_ != nullptr) balloon_->ActivateHint(sender, message, TBalloonIcon::Error, "Range Error", kRangeErrorTimeout);
    limit->RestoreValue();
    sender->selectAll();
    return false;
  }
  return true;
}

void TEditLimits::CaptureValues() {
  for (const auto& limit : limits_) {
    // Text that is no whole number leaves the earlier value in place.
    if (const auto value = WholeNumber(limit->Edit()->text())) limit->SetLastValue(*value);
  }
}

QString TEditLimits::RangeMessage(std::int32_t min_value, std::int32_t max_value) {
  return QStringLiteral("Please enter values between %1 and %2").arg(min_value).arg(max_value);
}

const QColor& TEditLimits::AcceptedColor() {
  static const QColor white = ColorFromWindows(0xFFFFFF);
  return white;
}

const QColor& TEditLimits::RefusedColor() {
  // The bytes are blue, green, red from the high one down: red 255, green and blue 185.
  static const QColor light_red = ColorFromWindows(0xB9B9FF);
  return light_red;
}

}  // namespace kesta
