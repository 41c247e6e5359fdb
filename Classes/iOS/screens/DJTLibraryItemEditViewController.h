#pragma once
#include "Classes/libraries/QBLibraryItem.h"

#include "Platform/UI/AlertView.h"
#include "Platform/UI/ViewController.h"

namespace platform {
class Button;
class TextField;
}  // namespace platform

/// The editor of one entry of a file list (a recording, a sample, a sampler preset): its
/// name, which the user changes in place (the item makes the typed text a safe file name
/// and the field shows the name it really took), a "Load" button for items that can load,
/// and a delete button that asks first. Made in code: the content view (its first subview)
/// holds the name field and, below, `bottomView` with the buttons. Main thread.
class DJTLibraryItemEditViewController : public platform::ViewController, public platform::AlertViewDelegate {
    QB_OBJECT(DJTLibraryItemEditViewController)
public:
    /// The delete button's tag.
    static constexpr std::int64_t kDeleteButtonTag = 1;

    explicit DJTLibraryItemEditViewController(platform::Ref<QBLibraryItem> item);
    ~DJTLibraryItemEditViewController() override;

    const platform::Ref<QBLibraryItem>& libraryItem() const noexcept { return _item; }
    const platform::Ref<platform::TextField>& nameTextField() const noexcept { return _nameTextField; }
    const platform::Ref<platform::View>& bottomView() const noexcept { return _bottomView; }
    /// The confirmation on screen after a delete press, or null.
    const platform::Ref<platform::AlertView>& deleteAlert() const noexcept { return _deleteAlert; }

    void updateNameField();
    /// Renames the item to the field's text, then shows the name the item has.
    void a_nameChanged();
    /// Loads the item; the editor closes when loading starts.
    void a_load();
    /// Asks whether to delete the item.
    void a_delete();
    virtual void deleteLibraryItem();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    bool canPerformAction(std::string_view action, platform::Object* sender) const override;
    void performAction(std::string_view action, platform::Object* sender) override;
    void alertViewClickedButtonAtIndex(platform::AlertView& alert, std::int64_t index) override;

protected:
    /// The view the subclasses add their controls to, below the delete button.
    const platform::Ref<platform::View>& contentView() const noexcept { return _contentView; }
    /// Lays the content out: the name field at the top, the bottom view below it.
    virtual void layoutContent(const platform::Rect& box);
    /// Adds a styled button with `title` to the bottom view.
    platform::Ref<platform::Button> addButton(const std::string& title, std::int64_t tag, const platform::Ref<platform::Color>& color,
                                              std::function<void(DJTLibraryItemEditViewController&)> action);

private:
    void leave();

    platform::Ref<QBLibraryItem> _item;
    platform::Ref<platform::View> _contentView;
    platform::Ref<platform::TextField> _nameTextField;
    platform::Ref<platform::View> _bottomView;
    platform::Ref<platform::AlertView> _deleteAlert;
};
