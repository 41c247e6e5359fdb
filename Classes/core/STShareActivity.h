#pragma once
#include "Platform/Foundation/URL.h"
#include "Platform/Services/ShareActivity.h"
#include "Platform/UI/Image.h"

#include <string>
#include <vector>

/// What the program's own posting activities share: they take texts, pictures and addresses,
/// collect the texts into one post (the first text or address followed by a line break) and
/// the pictures beside it, and post through the service's own compose page in the desktop's
/// browser, the desktop having no posting service of the system's. The page takes the text
/// (and the addresses, where the service has a place for them); pictures stay behind. Main
/// thread.
class STShareActivity : public platform::ShareActivity {
    QB_OBJECT(STShareActivity)
public:
    bool canPerformWithActivityItems(const platform::ValueArray& items) const override;
    void prepareWithActivityItems(const platform::ValueArray& items) override;
    void perform() override;

    const std::string& sharingText() const noexcept { return _sharingText; }
    const std::vector<platform::Ref<platform::Image>>& sharingImages() const noexcept { return _sharingImages; }
    /// The compose page of the service for what was collected.
    virtual platform::URL composeURL() const = 0;

protected:
    /// Takes one shared address; the base appends its text to the post.
    virtual void addURL(const platform::URL& url) { appendText(url.absoluteString()); }
    /// Appends `text` to the post; the first piece is followed by a line break.
    void appendText(const std::string& text);

private:
    std::string _sharingText;
    std::vector<platform::Ref<platform::Image>> _sharingImages;
};
