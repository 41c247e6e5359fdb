#pragma once

/// A presentation that can reload its group's content from the source; the screens ask on a
/// refresh request and when the user signs in to or out of the streaming service. Main thread.
class KWCReloadableMediaGroupPresentation {
public:
    virtual ~KWCReloadableMediaGroupPresentation() = default;
    virtual void reloadContent() = 0;
};
