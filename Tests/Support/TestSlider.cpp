/*
 * Describes TestSlider's value and state keys on top of View's class information, in a table built
 * on first use, and registers the class.
 */
#include "TestSlider.h"

namespace qbtest {

const platform::ClassInfo& TestSlider::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<TestSlider>("TestSlider", platform::View::staticClassInfo())
                                 .property(kValue, &TestSlider::value, &TestSlider::setValue)
                                 .property(kState, &TestSlider::state, &TestSlider::setState);
    return info;
}

QB_REGISTER_CLASS(TestSlider);

}  // namespace qbtest
