#pragma once
#include "Pellucor/look/VQTTheme.h"

/// The light library theme (theme style 0): dark texts on white.
/// Besides the shared sets it builds, for every source prefix, the sets of the navigation bars,
/// section headers, collection views, the full-screen queue and search and the store, and it
/// answers a few fixed names (the tab bar, the navigation title, the queue list) with sets made
/// once for the process. Each colour getter makes a new colour, except the bars' background,
/// one object for the process. Main thread.
class VQPellucorIOS7LightTheme : public VQTTheme {
    QB_OBJECT(VQPellucorIOS7LightTheme)
public:
    platform::Ref<platform::Color> primaryTextColor() const override;
    platform::Ref<platform::Color> secondaryTextColor() const override;
    platform::Ref<platform::Color> disabledTextColor() const override;
    platform::Ref<platform::Color> borderColor() const override;
    platform::Ref<platform::Color> insetColor() const override;
    platform::Ref<platform::Color> backgroundColor() const override;
    platform::Ref<platform::Color> alternateBackgroundColor() const override;
    platform::Ref<platform::Color> activityIndicatorColor() const override;
    platform::Ref<platform::Color> fullscreenActivityIndicatorColor() const override;
    platform::Ref<platform::Color> popoverBackgroundColor() const override;
    platform::Ref<platform::Color> viewBackgroundColor() const override;
    platform::Ref<platform::Color> searchViewBackgroundColor() const override;
    platform::Ref<platform::Color> itunesStoreViewBackgroundColor() const override;
    platform::Ref<platform::Color> tableRowSpacerColor() const override;
    platform::Ref<platform::Color> tableSectionHeaderBorderColor() const override;
    platform::Ref<platform::Color> playerBackgroundColor() const override;
    platform::Ref<platform::Color> fullScreenQueueBackgroundColor() const override;
    platform::Ref<platform::Color> barBackgroundColor() const override;
    platform::Ref<platform::Image> placeholderArtworkSongImage() const override;
    platform::Ref<platform::Image> placeholderArtworkSongLargeImage() const override;
    platform::Ref<platform::Image> placeholderArtworkVideoImage() const override;
    platform::Ref<platform::Image> placeholderArtworkVideoLargeImage() const override;
    /// Takes the library's bars and activity indicators to this look.
    void applyTheme() override;

protected:
    void setupCommonStyles(std::string_view prefix, const platform::Ref<platform::Color>& tint) override;
    platform::Value fixedStyleSet(std::string_view name) override;
};
