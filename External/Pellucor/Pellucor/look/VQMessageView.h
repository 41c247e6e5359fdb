#pragma once
#include "Platform/Foundation/WeakInterface.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/View.h"

class VQMessageView;

/// Told when the user taps a message away; removing the view is its job.
class VQMessageViewDelegate {
public:
    virtual ~VQMessageViewDelegate() = default;
    virtual void messageViewWasDismissed(VQMessageView& view) = 0;
};

/// A white banner that covers a screen with one centred message (bold, 18 points, dark grey)
/// and, when `tapToDismiss`, tells its delegate of each tap. Main thread.
class VQMessageView : public platform::View {
    QB_OBJECT(VQMessageView)
public:
    VQMessageView();
    explicit VQMessageView(platform::Rect frame);

    const platform::Ref<platform::Label>& messageLabel() const noexcept { return _messageLabel; }
    bool tapToDismiss() const noexcept { return _tapToDismiss; }
    void setTapToDismiss(bool dismiss) noexcept { _tapToDismiss = dismiss; }
    /// Not owned.
    void setDelegate(platform::WeakInterface<VQMessageViewDelegate> delegate) { _delegate = std::move(delegate); }

    /// The message takes 280 × 123 points in the middle, on whole points.
    void layoutSubviews() override;
    void touchesEnded(const platform::TouchSet& touches, platform::Event& event) override;

private:
    void setupSubViews();

    platform::Ref<platform::Label> _messageLabel;
    platform::WeakInterface<VQMessageViewDelegate> _delegate;
    bool _tapToDismiss = false;
};
