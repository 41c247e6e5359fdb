#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/UI/SearchBar.h"

#include <functional>

namespace platform {

/// A one-line text field: a tap begins editing, typed keys change the text, and the return
/// key (or escape, or a tap elsewhere that takes the focus) ends editing, which the handler
/// hears with the text as it stands. Main thread.
class PLATFORM_API TextField : public SearchBar {
    QB_OBJECT(TextField)
public:
    explicit TextField(Rect frame = {});

    /// Called once each time editing ends.
    void setEditingDidEndHandler(std::function<void(TextField&)> handler) { _didEnd = std::move(handler); }
    /// Asked when the return key is pressed while editing: true ends editing, false keeps it
    /// going (the key does nothing). Without one, return ends editing.
    void setShouldReturnHandler(std::function<bool(TextField&)> handler) { _shouldReturn = std::move(handler); }
    bool resignFirstResponder() override;
    bool keyPressed(const KeyEvent& key) override;

private:
    std::function<void(TextField&)> _didEnd;
    std::function<bool(TextField&)> _shouldReturn;
};

}  // namespace platform
