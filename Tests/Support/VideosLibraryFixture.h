#pragma once
#include "Pellucor/screens/VQPellucorViewController.h"
#include "Pellucor/screens/VQTVideosSourceViewController.h"

#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/UI/Size.h"
#include "Platform/UI/Window.h"
#include "Support/GuiApplicationSuite.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qbtest {

/// The media library's screen on its Videos source, filling a window of the test's own, with
/// the device profile a test asks for. The profile comes back and the settings the screens
/// keep are forgotten before and after each test.
class VideosLibraryFixture : public GuiApplicationSuite {
protected:
    /// The Videos source's number among the library's sources.
    static constexpr std::int32_t kVideosSource = 3;

    void SetUp() override;
    void TearDown() override;
    /// The settings forgotten around each test: the library's source and display mode, the
    /// Videos tabs' order and the state of their tab bar. A test whose screens keep more adds them.
    virtual std::vector<std::string> keptSettings() const;
    void forgetKeptSettings() const;
    void useIdiom(platform::DeviceProfile::Idiom idiom);
    /// The Videos container of a library of `sources` filling a window of `size`, on the tab of
    /// `tag` when one is given; null when the library shows no Videos tabs.
    platform::Ref<VQTVideosSourceViewController> showVideos(platform::Size size, std::int32_t displayMode,
                                                            std::optional<std::int64_t> tag = std::nullopt,
                                                            std::vector<std::int32_t> sources = {kVideosSource});

    platform::DeviceProfile _saved;
    platform::Ref<VQPellucorViewController> _library;
    platform::Ref<platform::Window> _window;
};

}  // namespace qbtest
