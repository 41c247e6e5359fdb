#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Object.h"
#include "Platform/UI/AlertView.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

/// Hands a file the program made to the user, as a desktop offers it: a sheet titled with the
/// file's name whose "Save to Documents" copies it into the user's documents folder (under a
/// free name: "Set 2.csv" beside an existing "Set.csv"), followed by the options the caller
/// adds. What "Save to Documents" picks may be replaced (a test names the path). Main thread.
class PLATFORM_API DocumentMenu final : public Object, public AlertViewDelegate {
    QB_OBJECT(DocumentMenu)
public:
    /// The path to save a copy of the file `fileName` at, or none to save nothing.
    using DestinationChooser = std::function<std::optional<std::string>(const std::string& fileName)>;

    explicit DocumentMenu(std::string filePath);

    /// An option placed after the ones before it.
    void addOption(std::string title, std::function<void()> handler);
    /// The sheet's choices, "Save to Documents" first.
    std::vector<std::string> optionTitles() const;
    const std::string& filePath() const noexcept { return _filePath; }
    /// Shows the sheet; the menu keeps itself until it is answered.
    void present();
    const Ref<AlertView>& alert() const noexcept { return _alert; }
    /// Where the last save put the copy.
    const std::optional<std::string>& savedPath() const noexcept { return _savedPath; }
    /// Copies the file as "Save to Documents" does; false (logged) when it could not.
    bool saveCopy();

    /// Replaces the choice of the saved copy's path; an empty function goes back to the
    /// documents folder.
    static void setDestinationChooser(DestinationChooser chooser);
    /// `folder`/`fileName`, or the first free "name N.ext" there.
    static std::string freePathInFolder(const std::string& folder, const std::string& fileName);

    void alertViewClickedButtonAtIndex(AlertView& alert, std::int64_t index) override;

private:
    struct Option {
        std::string title;
        std::function<void()> handler;
    };
    std::string _filePath;
    std::vector<Option> _options;
    Ref<AlertView> _alert;
    Ref<DocumentMenu> _keptWhileShown;
    std::optional<std::string> _savedPath;
};

}  // namespace platform
