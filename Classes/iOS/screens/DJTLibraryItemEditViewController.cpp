/*
 * Puts one library item on screen to be renamed, loaded or deleted. loadView makes only the
 * containers, and viewDidLoad fills them from the item, which must not be null. Typed text goes
 * through a_nameChanged to the item, and the item's own name is then written back to the field.
 * Deleting takes two steps: a_delete shows an alert, and alertViewClickedButtonAtIndex deletes and
 * leaves once that alert is confirmed. Load is sent as an action string through performAction,
 * while the delete button calls its closure.
 */
#include "Classes/iOS/screens/DJTLibraryItemEditViewController.h"

#include "Classes/iOS/screens/DJTPanelLook.h"

#include "Platform/UI/Button.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/TextField.h"

#include <algorithm>

using platform::Ref;

namespace {

constexpr double kEditorMargin = 16.0;
constexpr double kEditorRowHeight = 44.0;
constexpr double kEditorRowGap = 10.0;
constexpr std::string_view kLoadAction = "a_load:";

/// Stacks its subviews as rows of one height across its width.
class EditorRowStack final : public platform::View {
public:
    // Rows start 54 points apart (44 plus the gap of 10), so at y 0, 54, 108 and so on in subview
    // order. The stack's own height is not consulted, so many rows can run past its bottom edge.
    void layoutSubviews() override
    {
        const platform::Rect box = bounds();
        double y = 0.0;
        for (const Ref<platform::View>& row : subviews()) {
            row->setFrame({0.0, y, box.width, kEditorRowHeight});
            y += kEditorRowHeight + kEditorRowGap;
        }
    }
};

}  // namespace

const platform::ClassInfo& DJTLibraryItemEditViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTLibraryItemEditViewController>(
        "DJTLibraryItemEditViewController", platform::ViewController::staticClassInfo());
    return info;
}

DJTLibraryItemEditViewController::DJTLibraryItemEditViewController(Ref<QBLibraryItem> item) : _item(std::move(item)) {}

DJTLibraryItemEditViewController::~DJTLibraryItemEditViewController()
{
    // The alert may be held elsewhere while it is on screen, so its link to this editor is cut
    // before the editor goes.
    if (_deleteAlert) _deleteAlert->setDelegate({});
}

void DJTLibraryItemEditViewController::loadView()
{
    // The content, the first subview, fills the view below the navigation bar.
    const Ref<platform::View> root = DJTPanelLook::viewWithLayout([this](const platform::Rect& box) {
        // The test covers a layout of the root before the content view exists, as the member is
        // assigned only further down.
        if (_contentView) _contentView->setFrame({0.0, 0.0, box.width, box.height});
    });
    root->setFrame({0, 0, 320, 300});
    _contentView = DJTPanelLook::viewWithLayout([this](const platform::Rect& box) { layoutContent(box); });
    root->addSubview(_contentView);
    setView(root);
}

void DJTLibraryItemEditViewController::layoutContent(const platform::Rect& box)
{
    // In a box of 320 by 300 the field is 288 wide and spans y 16 to 60; the bottom view starts at
    // 76 and gets the remaining 224. The max calls keep sizes from going negative in a box smaller
    // than the margins.
    _nameTextField->setFrame({kEditorMargin, kEditorMargin, std::max(0.0, box.width - 2 * kEditorMargin), kEditorRowHeight});
    const double top = _nameTextField->frame().maxY() + kEditorMargin;
    _bottomView->setFrame({kEditorMargin, top, std::max(0.0, box.width - 2 * kEditorMargin), std::max(0.0, box.height - top)});
}

void DJTLibraryItemEditViewController::viewDidLoad()
{
    setTitle(_item->localizedKindName());
    view()->setBackgroundColor(DJTPanelLook::backgroundColor());

    _nameTextField = platform::make<platform::TextField>();
    _nameTextField->setBackgroundColor(platform::Color::whiteColor());
    _nameTextField->setEditingDidEndHandler([this](platform::TextField&) { a_nameChanged(); });
    _contentView->addSubview(_nameTextField);
    _bottomView = platform::make<EditorRowStack>();
    _contentView->addSubview(_bottomView);

    addButton(DJTPanelLook::localized("Delete"), kDeleteButtonTag, DJTPanelLook::warningTitleColor(),
              [](DJTLibraryItemEditViewController& editor) { editor.a_delete(); });
    // The item is asked once, when the view loads, so a later change of its answer neither adds
    // nor removes the button.
    if (_item->canLoad())
        navigationItem()->setRightBarButtonItem(platform::make<platform::BarButtonItem>(
            DJTPanelLook::localized("Load"), platform::BarButtonItem::Style::plain, this, std::string(kLoadAction)));
    updateNameField();
}

Ref<platform::Button> DJTLibraryItemEditViewController::addButton(const std::string& title, std::int64_t tag,
                                                                  const Ref<platform::Color>& color,
                                                                  std::function<void(DJTLibraryItemEditViewController&)> action)
{
    auto button = platform::make<platform::Button>();
    button->setTag(tag);
    button->setTitle(title, platform::ControlState::normal);
    DJTPanelLook::styleMainButton(*button, color);
    // The target comes back as an argument, so the closure needs no captured this. The cast holds
    // because the target registered here is this editor.
    button->addTarget(*this, [action = std::move(action)](platform::Object& target, platform::Control&, platform::Event*) {
        action(static_cast<DJTLibraryItemEditViewController&>(target));
    }, platform::ControlEvent::touchUpInside);
    _bottomView->addSubview(button);
    return button;
}

void DJTLibraryItemEditViewController::viewWillDisappear(bool /*animated*/)
{
    // Giving up the focus ends the editing, which runs a_nameChanged, so a name still being typed
    // is stored when the user leaves.
    if (_nameTextField && _nameTextField->isFirstResponder()) _nameTextField->resignFirstResponder();
}

void DJTLibraryItemEditViewController::updateNameField()
{
    if (_nameTextField) _nameTextField->setText(_item->name());
}

void DJTLibraryItemEditViewController::a_nameChanged()
{
    if (!_nameTextField) return;
    const std::string typed = _nameTextField->text();
    // Empty or unchanged text does not reach the item. The field is rewritten in every case, so
    // clearing the name of an item called "Take 1" brings "Take 1" back.
    if (!typed.empty() && typed != _item->name()) _item->setName(typed);
    updateNameField();
}

void DJTLibraryItemEditViewController::a_load()
{
    // Ends the edit first, so that a typed name is stored before the item loads. If load returns
    // false the editor stays open.
    if (_nameTextField && _nameTextField->isFirstResponder()) _nameTextField->resignFirstResponder();
    if (_item->load()) DJTPanelLook::dismissAnimated(*this);
}

void DJTLibraryItemEditViewController::a_delete()
{
    _deleteAlert = platform::make<platform::AlertView>(DJTPanelLook::localized("recordingDeleteAlertTitle"), std::string(),
                                                       DJTPanelLook::localized("Cancel"),
                                                       std::vector<std::string>{DJTPanelLook::localized("Delete")});
    // The editor owns the alert, so the alert refers back weakly; a strong reference would make a
    // cycle.
    _deleteAlert->setDelegate(platform::WeakInterface<platform::AlertViewDelegate>(this));
    _deleteAlert->show();
}

void DJTLibraryItemEditViewController::alertViewClickedButtonAtIndex(platform::AlertView& alert, std::int64_t index)
{
    if (&alert != _deleteAlert.get()) return;
    // Read before _deleteAlert is cleared, as that may release the alert.
    const bool destructive = index == alert.firstOtherButtonIndex();
    // Popping or dismissing may drop the last other reference to the editor, so this one keeps it
    // alive until the method returns.
    const Ref<DJTLibraryItemEditViewController> keep = platform::retained(this);
    _deleteAlert = nullptr;
    if (!destructive) return;
    deleteLibraryItem();
    leave();
}

// A subclass can override this to change what deletion does; it runs after the confirmation and
// before the editor leaves.
void DJTLibraryItemEditViewController::deleteLibraryItem()
{
    _item->deleteItem();
}

void DJTLibraryItemEditViewController::leave()
{
    const Ref<platform::NavigationController> navigation = navigationController();
    // With a single controller on the stack there is nothing to go back to, so the whole
    // presentation is dismissed instead.
    if (navigation && navigation->viewControllers().size() > 1) navigation->popViewController(true);
    else DJTPanelLook::dismissAnimated(*this);
}

bool DJTLibraryItemEditViewController::canPerformAction(std::string_view action, platform::Object* sender) const
{
    return action == kLoadAction || platform::ViewController::canPerformAction(action, sender);
}

void DJTLibraryItemEditViewController::performAction(std::string_view action, platform::Object* sender)
{
    if (action == kLoadAction) return a_load();
    platform::ViewController::performAction(action, sender);
}
