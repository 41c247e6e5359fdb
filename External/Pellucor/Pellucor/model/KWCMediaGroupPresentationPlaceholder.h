#pragma once
#include "Pellucor/model/KWCMediaGroup.h"
#include "Platform/Foundation/Object.h"

#include <string>

/// A row that stands for a media group without being it ("Show all albums"): the screens
/// show its name as a title row and open its group when it is chosen. Main thread.
class KWCMediaGroupPresentationPlaceholder : public platform::Object {
    QB_OBJECT(KWCMediaGroupPresentationPlaceholder)
public:
    static inline const platform::Key kName{"name"};
    static inline const platform::Key kMediaGroup{"mediaGroup"};

    KWCMediaGroupPresentationPlaceholder();
    KWCMediaGroupPresentationPlaceholder(std::string name, platform::Ref<KWCMediaGroup> group);
    ~KWCMediaGroupPresentationPlaceholder() override;

    const std::string& name() const noexcept { return _name; }
    /// Held strongly.
    platform::Ref<KWCMediaGroup> mediaGroup() const { return _mediaGroup; }

private:
    std::string _name;
    platform::Ref<KWCMediaGroup> _mediaGroup;
};
