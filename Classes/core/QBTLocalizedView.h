#pragma once
#include "Platform/UI/View.h"

/// A view that localizes its subviews' texts when its interface file has loaded; its
/// accessibility label, when set in the file, names the strings table. Main thread.
class QBTLocalizedView : public platform::View {
    QB_OBJECT(QBTLocalizedView)
public:
    using View::View;
    void awakeFromNib() override;
};
