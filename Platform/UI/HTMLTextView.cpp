/*
 * Lays a page of HTML out with a text document and paints the part of it that a vertical offset
 * brings into view. Layout is lazy: drawing, measuring and link lookup first call `layOut`, which
 * works only when the width has changed or `setHTML` has reset it. Scrolling by wheel, drag or
 * frame change goes through `setContentOffset`, which keeps the offset within the page. A touch is
 * either a drag or a tap, decided while it moves and acted on when it ends.
 */
#include "Platform/UI/HTMLTextView.h"

#include "Platform/Foundation/FileManager.h"
#include "Platform/Net/URLOpener.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Touch.h"
#include "Platform/UI/detail/ContextAccess.h"
#include "Platform/UI/detail/TextDevice.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace platform {

namespace {

/// A document that loads nothing the page names.
class SealedHTMLDocument final : public QTextDocument {
protected:
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

}  // namespace

struct HTMLTextView::Document {
    SealedHTMLDocument text;
    // Width of the last layout; -1 can't equal a width from `layOut`, which is at least 1, so it
    // forces a new one.
    mutable double laidOutWidth = -1.0;
};

const ClassInfo& HTMLTextView::staticClassInfo()
{
    static const auto info = ClassInfo::describe<HTMLTextView>("HTMLTextView", View::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(HTMLTextView);

HTMLTextView::HTMLTextView() : HTMLTextView(Rect{}) {}

HTMLTextView::HTMLTextView(Rect frame) : View(frame), _document(std::make_unique<Document>())
{
    setBackgroundColor(Color::whiteColor());
    setClipsToBounds(true);
    setDrawsContent(true);
    _document->text.documentLayout()->setPaintDevice(&detail::textDevice());
    QFont font = _document->text.defaultFont();
    font.setPointSizeF(15.0);
    _document->text.setDefaultFont(font);
    _document->text.setDocumentMargin(kMargin);
    _linkHandler = [](const URL& url) { URLOpener::open(url, URLOpener::LinkKind::web); };
}

HTMLTextView::~HTMLTextView() = default;

void HTMLTextView::setHTML(const std::string& html)
{
    _document->text.setHtml(QString::fromStdString(html));
    _document->laidOutWidth = -1.0;
    // Set directly, since the top is valid for a page of any height and needs no layout.
    _offset = 0.0;
    setNeedsDisplay();
}

bool HTMLTextView::loadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        setHTML({});
        return false;
    }
    std::ostringstream contents;
    contents << file.rdbuf();
    setHTML(contents.str());
    return true;
}

std::string HTMLTextView::title() const
{
    return _document->text.metaInformation(QTextDocument::DocumentTitle).toStdString();
}

void HTMLTextView::setBaseURL(const URL& url)
{
    _baseURL = url;
}

std::string HTMLTextView::plainText() const
{
    return _document->text.toPlainText().toStdString();
}

void HTMLTextView::layOut() const
{
    const double width = std::max(1.0, bounds().width);
    if (_document->laidOutWidth == width) return;
    _document->text.setTextWidth(width);
    _document->laidOutWidth = width;
}

double HTMLTextView::contentHeight() const
{
    layOut();
    return _document->text.size().height();
}

std::string HTMLTextView::linkAtPoint(Point point) const
{
    layOut();
    // The layout works in page coordinates: a point at y 100 with an offset of 250 is looked up at
    // 350.
    const QString anchor = _document->text.documentLayout()->anchorAt(QPointF(point.x, point.y + _offset));
    if (anchor.isEmpty() || !_baseURL.isValid()) return anchor.toStdString();
    return QUrl(QString::fromStdString(_baseURL.absoluteString())).resolved(QUrl(anchor)).toString().toStdString();
}

void HTMLTextView::setContentOffset(double offset)
{
    // A page 1000 high in a view 400 high scrolls to 600 at most; one that fits stays at 0.
    const double largest = std::max(0.0, contentHeight() - bounds().height);
    const double clamped = std::clamp(std::isfinite(offset) ? offset : 0.0, 0.0, largest);
    if (clamped == _offset) return;
    _offset = clamped;
    setNeedsDisplay();
}

void HTMLTextView::setFrame(Rect frame)
{
    View::setFrame(frame);
    // A new width reflows the text and may shorten the page, so the old offset is clamped again.
    setContentOffset(_offset);
    setNeedsDisplay();
}

bool HTMLTextView::scrollWheel(Point, double steps)
{
    if (!std::isfinite(steps) || contentHeight() <= bounds().height) return false;
    // Positive steps move towards the top: two steps from 200 give 80.
    setContentOffset(_offset - steps * 60.0);
    return true;
}

void HTMLTextView::touchesBegan(const TouchSet& touches, Event&)
{
    _touchStart = touches.front()->locationInWindow();
    _offsetAtStart = _offset;
    _scrolling = false;
}

void HTMLTextView::touchesMoved(const TouchSet& touches, Event&)
{
    const Point now = touches.front()->locationInWindow();
    // Only vertical travel counts, and once scrolling starts, moving back doesn't make the touch a
    // tap again.
    if (!_scrolling && std::abs(now.y - _touchStart.y) >= kScrollThreshold) _scrolling = true;
    // Measured from the touch's start, so moves don't accumulate: 20 points up from offset 100
    // gives 120.
    if (_scrolling) setContentOffset(_offsetAtStart - (now.y - _touchStart.y));
}

void HTMLTextView::touchesEnded(const TouchSet& touches, Event&)
{
    const bool tapped = !_scrolling;
    _scrolling = false;
    if (!tapped) return;
    const std::string link = linkAtPoint(touches.front()->locationInView(this));
    // A handler may drop the last other reference to this view; this one keeps it alive until the
    // method returns.
    const Ref<HTMLTextView> keep = retained(this);
    if (link.empty()) {
        if (_tapHandler) _tapHandler();
        return;
    }
    if (_linkHandler) _linkHandler(URL::fromString(link));
}

void HTMLTextView::touchesCancelled(const TouchSet&, Event&)
{
    _scrolling = false;
}

void HTMLTextView::drawRect(GraphicsContext& context, const Rect& rect)
{
    layOut();
    detail::ContextAccess::paint(context, [&](QPainter& painter) {
        painter.translate(0.0, -_offset);
        // The exposed rectangle is shifted into page coordinates, and the translation above brings
        // it back to its place in the view.
        _document->text.drawContents(&painter, QRectF(rect.x, rect.y + _offset, rect.width, rect.height));
    });
}

}  // namespace platform
