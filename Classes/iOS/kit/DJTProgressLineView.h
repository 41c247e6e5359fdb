#pragma once

#include "Platform/UI/View.h"

/// A thin line that grows from the left edge with the progress (a recording's or a
/// download's). Its layer is placed when it loads from an interface file. Main thread.
class DJTProgressLineView : public platform::View {
    QB_OBJECT(DJTProgressLineView)
public:
    static inline const platform::Key kProgress{"progress"};
    static inline const platform::Key kProgressColor{"progressColor"};

    using View::View;

    /// 0 to 1.
    float progress() const noexcept { return _progress; }
    void setProgress(float progress);
    /// The line's colour (white until set).
    platform::Ref<platform::Color> progressColor() const { return progressLayer()->backgroundColor(); }
    void setProgressColor(platform::Ref<platform::Color> color) { progressLayer()->setBackgroundColor(std::move(color)); }
    /// The line; made on first use.
    const platform::Ref<platform::Layer>& progressLayer() const;

    void awakeFromNib() override;

private:
    float _progress = 0.0f;
    mutable platform::Ref<platform::Layer> _progressLayer;
};
