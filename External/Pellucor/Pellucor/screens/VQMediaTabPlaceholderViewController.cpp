/*
 * Builds a screen that holds nothing but a placeholder: the tab's title and a line of text on the
 * theme's background. The constructor only stores the strings; loadView turns them into views when
 * the view is first needed.
 */
#include "Pellucor/screens/VQMediaTabPlaceholderViewController.h"

#include "Pellucor/look/VQPellucorThemeManager.h"

const platform::ClassInfo& VQMediaTabPlaceholderViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaTabPlaceholderViewController>(
        "VQMediaTabPlaceholderViewController", VQMediaViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQMediaTabPlaceholderViewController);

VQMediaTabPlaceholderViewController::VQMediaTabPlaceholderViewController(std::string title, std::string text, std::string styleName)
    : _text(std::move(text)), _styleName(std::move(styleName))
{
    setTitle(std::move(title));
}

// Asking for view() first makes loadView run if it has not yet, so the placeholder exists before
// it is returned.
platform::Ref<VQMediaPlaceholderView> VQMediaTabPlaceholderViewController::placeholderView()
{
    view();
    return _placeholder;
}

void VQMediaTabPlaceholderViewController::loadView()
{
    auto root = platform::make<platform::View>(platform::Rect{0.0, 0.0, 320.0, 480.0});
    const platform::Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme();
    if (const platform::Ref<platform::Color> ground = theme ? theme->viewBackgroundColor() : nullptr) root->setBackgroundColor(ground);
    setView(root);
    _placeholder = platform::make<VQMediaPlaceholderView>();
    _placeholder->setOpaque(false);
    _placeholder->label()->setText(title());
    _placeholder->subLabel()->setText(_text);
    _placeholder->setThemeStyleName(platform::Value(_styleName));
    root->addSubview(_placeholder);
    root->addConstraintsWithVisualFormat("H:|[placeholder]|", {{"placeholder", _placeholder}});
    // The placeholder stops 49 points above the bottom edge: in a root 480 high it is 431 high.
    root->addConstraintsWithVisualFormat("V:|[placeholder]-49-|", {{"placeholder", _placeholder}});
}
