#pragma once
#include "Pellucor/look/VQMediaDetailsView.h"
#include "Pellucor/look/VQMediaThemeableTableViewCell.h"

#include "Platform/UI/ImageView.h"
#include "Platform/UI/IndexPath.h"

#include <string>

/// The base of every library row: one drawn details view beside the optional standard image,
/// told of highlight and selection; the row's fill, a 1-point top line and the bottom
/// separator drawn by the cell itself; a selected ground of the theme's tint; a cross-fade of
/// the details view when the selection changes with animation. Colours come from the theme's
/// cell set named by `themeStyleName`. Main thread.
class VQMediaTableViewCell : public VQMediaThemeableTableViewCell {
    QB_OBJECT(VQMediaTableViewCell)
public:
    /// How long the selection cross-fade takes, in seconds.
    static constexpr double kSelectionFadeDuration = 0.4;
    /// The row height of the library's lists, in points.
    static constexpr double kRowHeight = 58.0;

    explicit VQMediaTableViewCell(std::string reuseIdentifier = {});

    /// The drawn content, made on first use by `makeDetailsView`.
    const platform::Ref<VQMediaDetailsView>& detailsView();
    const platform::Ref<VQMediaDetailsView>& detailsView() const { return const_cast<VQMediaTableViewCell*>(this)->detailsView(); }

    bool drawSpacer() const noexcept { return _drawSpacer; }
    void setDrawSpacer(bool draw);
    bool drawsAlternateSpacer() const noexcept { return _drawsAlternateSpacer; }
    void setDrawsAlternateSpacer(bool draws);
    platform::Ref<platform::Color> spacerColor() const { return _spacerColor; }
    void setSpacerColor(platform::Ref<platform::Color> color) { _spacerColor = std::move(color); }
    platform::Ref<platform::Color> alternateSpacerColor() const { return _alternateSpacerColor; }
    void setAlternateSpacerColor(platform::Ref<platform::Color> color) { _alternateSpacerColor = std::move(color); }
    platform::Ref<platform::Color> insetColor() const { return _insetColor; }
    void setInsetColor(platform::Ref<platform::Color> color) { _insetColor = std::move(color); }
    platform::Ref<platform::Color> backgroundFillColor() const { return _backgroundFillColor; }
    void setBackgroundFillColor(platform::Ref<platform::Color> color);
    /// The row's place, set by its list.
    const platform::IndexPath& indexPath() const noexcept { return _indexPath; }
    void setIndexPath(const platform::IndexPath& indexPath) { _indexPath = indexPath; }
    /// Extra offset of the standard image, in points.
    double imageInset() const noexcept { return _imageInset; }
    void setImageInset(double inset) { _imageInset = inset; }
    /// Each level moves the content 5 points to the right.
    int indentationLevel() const noexcept { return _indentationLevel; }
    void setIndentationLevel(int level) { _indentationLevel = level; }
    /// The ground shown under a selected or touched row.
    const platform::Ref<platform::View>& selectedBackgroundView() const noexcept { return _selectedBackground; }
    /// The snapshot laid over the details view while an animation runs (none otherwise).
    const platform::Ref<platform::ImageView>& animationView1() const noexcept { return _animationView1; }
    const platform::Ref<platform::ImageView>& animationView2() const noexcept { return _animationView2; }

    /// Whether the table shows this row's edit control, as its last state transition said.
    bool showingEditControl() const noexcept { return _showingEditControl; }
    /// Between `willTransitionToState` and `didTransitionToState`: subclasses let their
    /// layout changes animate only then.
    bool isEditTransitionInProgress() const noexcept { return _editTransitionInProgress; }

    /// Names the theme's sets of a source's rows: "<prefix>TableCellViewStyles" for the cell,
    /// "<prefix>TableCellDetailsViewStyles" for its details view ("itunes" for My Music).
    void setThemeStylePrefix(const std::string& prefix);

    void setHighlighted(bool highlighted) override;
    void setSelected(bool selected, bool animated = false) override;
    /// The details view's title; "" without one.
    std::string accessibilityLabel() const override;

    /// The edit control's bit goes to the details view, which keeps its pixels where they
    /// stand (left-aligned, no redraw) while the row moves.
    void willTransitionToState(platform::CellStateMask state) override;
    /// The details view redraws at its new size again.
    void didTransitionToState(platform::CellStateMask state) override;

    void drawRect(platform::GraphicsContext& context, const platform::Rect& rect) override;
    void layoutSubviews() override;

protected:
    /// The details view's frame for the room `frame` the base cell gives it; a subclass that
    /// keeps a part of the row for a control of its own narrows it here, so that each layout
    /// sets the frame once.
    virtual platform::Rect fitDetailsFrame(const platform::Rect& frame) const { return frame; }
    /// The details view of the row's kind; the base makes a plain one.
    virtual platform::Ref<VQMediaDetailsView> makeDetailsView();
    /// The highlight as the base cell sets it, passing over a subclass's rule.
    void setHighlightedPlainly(bool highlighted);
    void setAnimationView1(platform::Ref<platform::ImageView> view) { _animationView1 = std::move(view); }
    void setAnimationView2(platform::Ref<platform::ImageView> view) { _animationView2 = std::move(view); }
    /// A picture of the details view as it shows now.
    platform::Ref<platform::Image> snapshotOfDetailsView();
    /// An image view over the details view, showing `image`, inserted just above `below`.
    platform::Ref<platform::ImageView> overlay(const platform::Ref<platform::Image>& image, const platform::View& below);

private:
    void showSelectedBackground();

    platform::Ref<VQMediaDetailsView> _detailsView;
    platform::Ref<platform::View> _selectedBackground;
    platform::Ref<platform::ImageView> _animationView1;
    platform::Ref<platform::ImageView> _animationView2;
    platform::Ref<platform::Color> _spacerColor;
    platform::Ref<platform::Color> _alternateSpacerColor;
    platform::Ref<platform::Color> _insetColor;
    platform::Ref<platform::Color> _backgroundFillColor;
    platform::IndexPath _indexPath;
    double _imageInset = 0;
    int _indentationLevel = 0;
    bool _drawSpacer = true;
    bool _drawsAlternateSpacer = false;
    bool _showingEditControl = false;
    bool _editTransitionInProgress = false;
};
