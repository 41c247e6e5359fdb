#pragma once

/// A presentation that loads its rows page by page: the screens ask for the next page when
/// scrolling stops at the last row; with `usePagePlaceholder` a page placeholder ends the
/// content while more pages exist. Main thread.
class KWCPageableMediaGroupPresentation {
public:
    virtual ~KWCPageableMediaGroupPresentation() = default;
    virtual void loadNextPage() = 0;
    virtual bool isLoadingPage() const = 0;
    virtual bool usePagePlaceholder() const = 0;
    virtual void setUsePagePlaceholder(bool use) = 0;
};
