#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/URL.h"
#include "Platform/UI/Label.h"

#include <functional>
#include <optional>

namespace platform {

/// A label that is one link as a whole: while it has a link it takes touches, and a tap that
/// ends inside opens the link through its handler (by default the desktop's browser, for web
/// links only). Without a link it is a plain label. Main thread.
class PLATFORM_API LinkLabel : public Label {
    QB_OBJECT(LinkLabel)
public:
    using LinkHandler = std::function<void(const URL& url)>;

    LinkLabel();
    explicit LinkLabel(Rect frame);

    const std::optional<URL>& link() const noexcept { return _link; }
    void setLink(std::optional<URL> link);
    void setLinkHandler(LinkHandler handler) { _linkHandler = std::move(handler); }

    void touchesBegan(const TouchSet& touches, Event& event) override {}
    void touchesEnded(const TouchSet& touches, Event& event) override;

private:
    std::optional<URL> _link;
    LinkHandler _linkHandler;
};

}  // namespace platform
