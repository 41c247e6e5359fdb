#pragma once

#include "Platform/UI/Label.h"

/// A plain label whose text from an interface file shows in upper case. Main thread.
class QBTUppercaseLabel : public platform::Label {
    QB_OBJECT(QBTUppercaseLabel)
public:
    using Label::Label;

    void awakeFromNib() override;
};
