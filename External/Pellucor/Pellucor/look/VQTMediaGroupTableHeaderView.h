#pragma once
#include "Pellucor/look/VQMediaItemsTableHeaderView.h"

/// The header above a list of groups (artists, albums, playlists): the items header's count,
/// "More..." and "Sort" buttons, where the sort button can be switched off; it then hides and
/// the chain at the right ends at the "More..." button, 35 points from the edge. Main thread.
class VQTMediaGroupTableHeaderView : public VQMediaItemsTableHeaderView {
    QB_OBJECT(VQTMediaGroupTableHeaderView)
public:
    explicit VQTMediaGroupTableHeaderView(platform::Rect frame = {0, 0, 320, kHeight});

    /// YES at first.
    bool sortEnabled() const noexcept { return _sortEnabled; }
    /// Shows or hides the sort button and lays the controls out anew.
    void setSortEnabled(bool enabled);

protected:
    bool sortTakesPart() const override { return _sortEnabled; }

private:
    bool _sortEnabled = true;
};
