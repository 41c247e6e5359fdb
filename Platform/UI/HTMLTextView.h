#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/URL.h"
#include "Platform/UI/ScrollWheelHandler.h"
#include "Platform/UI/View.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {

/// A scrolling view of a local HTML page, laid out by Qt's rich-text engine at the view's
/// width (no web engine: no scripts, and nothing the page names is loaded, neither images nor
/// style sheets nor other files). A drag or the wheel scrolls it; a tap on a link opens the
/// link through the link handler, by default the desktop's browser for web links (other
/// schemes are refused there). Main thread.
class PLATFORM_API HTMLTextView : public View, public ScrollWheelHandler {
    QB_OBJECT(HTMLTextView)
public:
    /// Decides what a tapped link does; the default hands web links to the desktop.
    using LinkHandler = std::function<void(const URL& url)>;
    /// Hears a tap that lands on no link.
    using TapHandler = std::function<void()>;
    /// How far a finger must move before a touch scrolls instead of tapping, in points.
    static constexpr double kScrollThreshold = 8.0;
    /// Room around the text, in points.
    static constexpr double kMargin = 12.0;

    HTMLTextView();
    explicit HTMLTextView(Rect frame);
    ~HTMLTextView() override;

    void setHTML(const std::string& html);
    /// Reads the page from a file; false (and an empty view) when it cannot be read.
    bool loadFile(const std::string& path);
    /// The page's text without markup.
    std::string plainText() const;
    /// The page's title (its "title" element), or an empty string.
    std::string title() const;
    /// The address the page's relative links are read against; none: they are taken as they stand.
    void setBaseURL(const URL& url);
    void setLinkHandler(LinkHandler handler) { _linkHandler = std::move(handler); }
    void setTapHandler(TapHandler handler) { _tapHandler = std::move(handler); }
    /// The link at `point` of the view (read against the base address), or an empty string.
    std::string linkAtPoint(Point point) const;

    /// The height of the laid-out page, margins included.
    double contentHeight() const;
    double contentOffset() const noexcept { return _offset; }
    void setContentOffset(double offset);

    void setFrame(Rect frame) override;
    bool scrollWheel(Point point, double steps) override;
    void touchesBegan(const TouchSet& touches, Event& event) override;
    void touchesMoved(const TouchSet& touches, Event& event) override;
    void touchesEnded(const TouchSet& touches, Event& event) override;
    void touchesCancelled(const TouchSet& touches, Event& event) override;
    void drawRect(GraphicsContext& context, const Rect& rect) override;

private:
    struct Document;
    void layOut() const;

    std::unique_ptr<Document> _document;
    LinkHandler _linkHandler;
    TapHandler _tapHandler;
    URL _baseURL;
    double _offset = 0.0;
    double _offsetAtStart = 0.0;
    Point _touchStart;
    bool _scrolling = false;
};

}  // namespace platform
