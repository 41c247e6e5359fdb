#pragma once
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Object.h"
#include "Platform/UI/Rect.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class ItemBar;
class LocalizedStrings;
class SearchBar;
class SegmentedControl;
class TableViewCell;
class View;
class Window;
}  // namespace platform

/// Puts the texts of loaded views into the user's language. Interface files carry their texts
/// in the program's own language, and those texts are the keys of a strings table: the
/// localizer walks a view tree once, right after loading, and replaces titles, texts,
/// placeholders, segment titles, bar item titles and accessibility labels with their
/// translations. A text that
/// starts with "<", "|" or ">" has that character taken off, and its view is sized to the
/// translation keeping its left edge, centre or right edge. Main thread.
class QBTLocalizer : public platform::Object {
    QB_OBJECT(QBTLocalizer)
public:
    /// Which edge a resized view keeps, from the first character of its text.
    enum class Alignment : int { none = 0, left = 1, centre = 2, right = 3 };

    /// A view that wants to know how localizing changed it: told after its own text is set,
    /// with its frame from before.
    class FrameFollower {
    public:
        virtual void wasLocalizedWithOldFrame(platform::Rect oldFrame) = 0;

    protected:
        ~FrameFollower() = default;
    };

    /// A localizer for `tableName` (none: the default table) in `bundle` (null: the main one).
    /// A table the bundle does not hold is logged, and the default table used instead.
    static platform::Ref<QBTLocalizer> localizerForTableName(std::optional<std::string> tableName,
                                                             const platform::Bundle* bundle);
    QBTLocalizer(std::optional<std::string> tableName, const platform::Bundle* bundle);
    ~QBTLocalizer() override;

    /// As `localizeContentView` on the window.
    static void localizeWindow(platform::Window& window);
    /// Localizes the view's subviews, not the view itself, from the table its accessibility
    /// label names (the label is then cleared), else from the default table.
    static void localizeContentView(platform::View& view);
    /// The alignment `title` asks for; its prefix character, when it has one, is taken off.
    static Alignment alignmentForTitle(std::string& title);
    /// Sizes `view` to its content, keeping the edge `alignment` names.
    static void sizeViewToFit(platform::View& view, Alignment alignment);

    /// The translation of `text`; an empty text, one that starts with a digit and one the
    /// table lacks stay as they are.
    std::string localizeString(const std::string& text) const;
    /// Localizes `view` and everything below it.
    void localizeView(platform::View& view) const;
    void localizeCell(platform::TableViewCell& cell) const;
    void localizeSegmentedControl(platform::SegmentedControl& control) const;
    void localizeTextField(platform::SearchBar& field) const;
    /// The titles of a tab bar's or toolbar's items; nothing is resized.
    void localizeBar(platform::ItemBar& bar) const;

    const std::optional<std::string>& tableName() const noexcept { return _tableName; }

private:
    void localizeTitledView(platform::View& view) const;

    std::optional<std::string> _tableName;
    platform::Bundle _bundle;
    std::shared_ptr<platform::LocalizedStrings> _ownStrings;  ///< null for the main bundle
};
