#pragma once
// Inside the platform layer only.
#include "Platform/UI/AttributedString.h"

#include <QTextLayout>

#include <memory>

namespace platform::detail {

/// A Qt text layout over `text`, its runs as formats, measured at the text device's
/// resolution; lines are not made yet.
std::unique_ptr<QTextLayout> makeQtLayout(const AttributedString& text);

/// The ink rectangle of `line` relative to its baseline origin, y downwards.
QRectF inkBounds(const QTextLine& line);

}  // namespace platform::detail
