/*
 * Lays out a clef, a key text and a disclosure icon in one row and opens the key panel when a
 * touch ends inside. The three subviews are made by their getters on first use, which the
 * constructor triggers. A new key text asks for layout; layoutSubviews then places the parts by
 * content mode and finishes with layoutAdjustmendViews, which moves the neighbours to fit the new
 * frames. Hiding or showing the view runs that last step directly.
 */
#include "Classes/iOS/decks/DJTKeyDisplayView.h"

#include "Classes/core/QBTPopoverPresenter.h"
#include "Classes/iOS/screens/DJTKeyPanelViewController.h"

#include "Platform/UI/Color.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Touch.h"

#include <cmath>

const platform::ClassInfo& DJTKeyDisplayView::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTKeyDisplayView>("DJTKeyDisplayView", platform::View::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTKeyDisplayView);

DJTKeyDisplayView::DJTKeyDisplayView(platform::Rect frame) : View(frame)
{
    clefView();
    disclosureView();
    keyLabelView();
}

DJTKeyDisplayView::~DJTKeyDisplayView() = default;

void DJTKeyDisplayView::awakeFromNib()
{
    View::awakeFromNib();
    // Any other tag leaves the deck number as it was, which is 0 unless it was set before.
    if (tag() == 1 || tag() == 2) m_turntableNumber = static_cast<std::int32_t>(tag());
    // This overrides a direction set before the view woke, so a different one has to be set
    // afterwards.
    m_popoverArrowDirection = 2;
}

void DJTKeyDisplayView::setAdjustmentViews(std::vector<platform::Ref<platform::View>> views)
{
    m_adjustmentViews = std::move(views);
    setNeedsLayout();
}

platform::Ref<platform::ImageView> DJTKeyDisplayView::clefView()
{
    if (!m_clefView) {
        m_clefView = platform::make<platform::ImageView>();
        m_clefView->setOpaque(false);
        addSubview(m_clefView);
    }
    return m_clefView;
}

platform::Ref<platform::ImageView> DJTKeyDisplayView::disclosureView()
{
    if (!m_disclosureView) {
        m_disclosureView = platform::make<platform::ImageView>();
        m_disclosureView->setOpaque(false);
        addSubview(m_disclosureView);
    }
    return m_disclosureView;
}

platform::Ref<platform::Label> DJTKeyDisplayView::keyLabelView()
{
    if (!m_keyLabelView) {
        m_keyLabelView = platform::make<platform::Label>();
        m_keyLabelView->setOpaque(false);
        m_keyLabelView->setBackgroundColor(platform::Color::clearColor());
        addSubview(m_keyLabelView);
    }
    return m_keyLabelView;
}

std::string DJTKeyDisplayView::key() const
{
    // Being const, this cannot create the label, so it answers with an empty text while there is
    // none. After setKey with an empty text it returns "-".
    return m_keyLabelView ? m_keyLabelView->text() : std::string();
}

void DJTKeyDisplayView::setKey(const std::string& key)
{
    const std::string shown = key.empty() ? std::string("-") : key;
    // The same text again costs no layout pass, so the key can be set repeatedly.
    if (keyLabelView()->text() == shown) return;
    m_keyLabelView->setText(shown);
    setNeedsLayout();
}

bool DJTKeyDisplayView::highlighted() const
{
    return m_keyLabelView && m_keyLabelView->isHighlighted();
}

void DJTKeyDisplayView::setHighlighted(bool highlighted)
{
    keyLabelView()->setHighlighted(highlighted);
    clefView()->setHighlighted(highlighted);
}

void DJTKeyDisplayView::setHidden(bool hidden)
{
    View::setHidden(hidden);
    // The hidden state decides which edges the neighbours reach to, so they are placed again at
    // once and not at the next layout.
    layoutAdjustmendViews();
}

void DJTKeyDisplayView::layoutSubviews()
{
    const platform::Rect b = bounds();
    platform::View* parts[3] = {clefView().get(), keyLabelView().get(), disclosureView().get()};
    for (platform::View* part : parts) {
        part->sizeToFit();
        platform::Rect frame = part->frame();
        // Centred on the height, rounded down to a whole point, then moved 3 points down.
        frame.y = std::floor(b.midY() - frame.height / 2) + 3;
        part->setFrame(frame);
    }
    platform::Rect clef = m_clefView->frame(), label = m_keyLabelView->frame(), disclosure = m_disclosureView->frame();
    // The clef overlaps the label by one point in every mode, and the icon follows one point after
    // the label. Mode 1 centres the whole group, 8 aligns it to the right edge, 7 to the left, and
    // the default centres the label alone with the others hanging off its sides.
    switch (static_cast<std::int64_t>(contentMode())) {
    case 1: {
        const bool hasDisclosure = m_disclosureView->image() != nullptr;
        // In a width of 100 with clef 10, label 20 and icon 8, the group is 9 + 20 + 9 = 38: the
        // clef starts at 31, the label at 40 and the icon at 61, ending at 69.
        const double group = clef.width - 1 + label.width + (hasDisclosure ? disclosure.width + 1 : 0.0);
        clef.x = std::floor(b.midX() - group / 2);
        label.x = clef.maxX() - 1;
        if (hasDisclosure) disclosure.x = label.maxX() + 1;
        break;
    }
    case 8:
        disclosure.x = b.maxX() - disclosure.width;
        label.x = disclosure.x - 1 - label.width;
        clef.x = label.x + 1 - clef.width;
        break;
    case 7:
        clef.x = b.x - 1;
        label.x = clef.maxX() - 1;
        disclosure.x = label.maxX() + 1;
        break;
    default:
        label.x = std::floor(b.midX() - label.width / 2) + 1;
        clef.x = label.x + 1 - clef.width;
        disclosure.x = label.maxX() + 1;
        break;
    }
    m_clefView->setFrame(clef);
    m_keyLabelView->setFrame(label);
    m_disclosureView->setFrame(disclosure);
    // Comes last because it measures the clef and label frames set just above.
    layoutAdjustmendViews();
}

// Works in the parent's coordinates. With a content range of 100 to 140 the reference is 96 to
// 144: a view on the left gets its right edge at 96, one on the right its left edge at 144, and
// their outer edges stay. While hidden the two edges swap, to 144 and 96, so both views cover the
// gap.
void DJTKeyDisplayView::layoutAdjustmendViews()
{
    platform::View* parent = superview().get();
    if (!parent || m_adjustmentViews.empty()) return;
    platform::Rect reference = frame();
    if (!isHidden()) {
        reference = reference.united(clefView()->convertRectToView(m_clefView->bounds(), parent));
        reference = reference.united(keyLabelView()->convertRectToView(m_keyLabelView->bounds(), parent));
    }
    reference = reference.insetBy(-4, 0);
    for (const auto& view : m_adjustmentViews) {
        // A neighbour may sit in another parent, so its frame is converted to this view's parent
        // and back through its own.
        platform::View* holder = view->superview().get();
        if (!holder) continue;
        platform::Rect a = holder->convertRectToView(view->frame(), parent);
        if (a.midX() < reference.midX()) {
            const double right = isHidden() ? reference.maxX() : reference.x;
            a.width = right - a.x;
        } else {
            const double left = isHidden() ? reference.x : reference.maxX();
            a.width = a.maxX() - left;
            a.x = left;
        }
        view->setFrame(holder->convertRectFromView(a.integral(), parent));
    }
}

platform::Rect DJTKeyDisplayView::popoverAnchor()
{
    platform::Rect anchor = keyLabelView()->bounds();
    anchor.y += 2;
    anchor.height -= 4;
    const std::string text = key();
    // Characters, not bytes: the sharp and flat signs take more than one byte.
    std::size_t characters = 0;
    for (const unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++characters;
    if (characters > 1 && (m_popoverArrowDirection == 1 || m_popoverArrowDirection == 2)) {
        // Half a character's width, with 4 points taken off the label first: a width of 24 and two
        // characters give (24 - 4) / 2 / 2 = 5. It applies when the direction is exactly up or
        // exactly down.
        const double shift = (anchor.width - 4) / static_cast<double>(characters) / 2;
        const auto mode = static_cast<std::int64_t>(contentMode());
        if (mode == 8) anchor.x += shift;
        else if (mode == 7) anchor.x -= shift;
    }
    return anchor;
}

void DJTKeyDisplayView::touchesEnded(const platform::TouchSet& touches, platform::Event& event)
{
    View::touchesEnded(touches, event);
    // A finger that slid off the view before lifting opens nothing.
    if (touches.empty() || !bounds().contains(touches.front()->locationInView(this))) return;
    const auto presenter = QBTPopoverPresenter::applicationPresenter().lock();
    if (!presenter) return;
    // The deck number is copied so that the closure building the panel needs no reference to this
    // view.
    const std::int32_t deck = m_turntableNumber;
    presenter->presentPopoverFromRectInViewPermittedArrowDirectionsCustomPopover(
        [deck]() -> platform::Ref<platform::ViewController> { return platform::make<DJTKeyPanelViewController>(deck); },
        popoverAnchor(), *keyLabelView(), m_popoverArrowDirection, /*customPopover=*/true);
}
