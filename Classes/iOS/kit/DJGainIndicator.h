#pragma once

#include "Platform/UI/View.h"

/// A deck's gain display: a thumb that sits high for a large gain, and a track that runs from
/// the middle to it. Its layers are made when it loads from an interface file. Main thread.
class DJGainIndicator : public platform::View {
    QB_OBJECT(DJGainIndicator)
public:
    static inline const platform::Key kValue{"value"};

    using View::View;

    /// 0 to 1, 0.5 in the middle.
    float value() const noexcept { return m_value; }
    void setValue(float value);
    const platform::Ref<platform::Layer>& trackLayer() const noexcept { return m_trackLayer; }
    const platform::Ref<platform::Layer>& thumbLayer() const noexcept { return m_thumbLayer; }

    void awakeFromNib() override;

private:
    float m_value = 0.0f;
    platform::Ref<platform::Layer> m_trackLayer;
    platform::Ref<platform::Layer> m_thumbLayer;
};
