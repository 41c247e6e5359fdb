#pragma once
#include "Pellucor/look/VQMediaPlaceholderView.h"
#include "Pellucor/screens/VQMediaViewController.h"

#include <string>

/// The root screen of a tab whose list the source does not give yet: the library's placeholder
/// with the tab's title and a line of text, styled by the source's placeholder set. Main thread.
class VQMediaTabPlaceholderViewController : public VQMediaViewController {
    QB_OBJECT(VQMediaTabPlaceholderViewController)
public:
    VQMediaTabPlaceholderViewController(std::string title, std::string text, std::string styleName);

    platform::Ref<VQMediaPlaceholderView> placeholderView();
    void loadView() override;

private:
    std::string _text;
    std::string _styleName;
    platform::Ref<VQMediaPlaceholderView> _placeholder;
};
