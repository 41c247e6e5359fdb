#pragma once
#include "Platform/UI/View.h"

namespace qbtest {

/// A view with a continuous value and an integer state, as bindings drive controls.
class TestSlider : public platform::View {
    QB_OBJECT(TestSlider)
public:
    static inline const platform::Key kValue{"value"};
    static inline const platform::Key kState{"state"};

    float value() const { return _value; }
    void setValue(float value)
    {
        const platform::ChangeNotice notice(*this, kValue);
        _value = value;
        ++_writes;
    }
    int state() const { return _state; }
    void setState(int state) { _state = state; }
    int writes() const { return _writes; }

private:
    float _value = -1.0f;
    int _state = 0;
    int _writes = 0;
};

}  // namespace qbtest
