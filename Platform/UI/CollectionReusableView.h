#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/UI/View.h"

#include <string>

namespace platform {

/// A view a collection view hands out and takes back for reuse: its cells, and the headers and
/// footers of its sections. The collection view names it by the identifier it was registered
/// under. Main thread.
class PLATFORM_API CollectionReusableView : public View {
    QB_OBJECT(CollectionReusableView)
public:
    CollectionReusableView() = default;
    explicit CollectionReusableView(Rect frame) : View(frame) {}

    const std::string& reuseIdentifier() const noexcept { return _reuseIdentifier; }
    /// Set by the collection view when it makes the view.
    void setReuseIdentifier(std::string identifier) { _reuseIdentifier = std::move(identifier); }
    /// Called before the view is handed out again; the base does nothing.
    virtual void prepareForReuse() {}

private:
    std::string _reuseIdentifier;
};

}  // namespace platform
