/*
 * Converts the label's text once, as it wakes from an interface file; text set later in code keeps
 * its case.
 */
#include "Classes/iOS/kit/QBTUppercaseLabel.h"

#include "Platform/Foundation/TextCase.h"

const platform::ClassInfo& QBTUppercaseLabel::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBTUppercaseLabel>("QBTUppercaseLabel", platform::Label::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(QBTUppercaseLabel);

void QBTUppercaseLabel::awakeFromNib()
{
    setText(platform::uppercaseString(text()));
    Label::awakeFromNib();
}
