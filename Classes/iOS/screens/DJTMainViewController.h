#pragma once
#include "Classes/iOS/screens/QBTMainViewController.h"

/// The root view controller the application delegate puts into the main window: it makes
/// the deck layouts on first use and keeps them for the life of the process. Main thread.
class DJTMainViewController : public QBTMainViewController {
    QB_OBJECT(DJTMainViewController)
public:
    DJTMainViewController() = default;
    ~DJTMainViewController() override;

    platform::Ref<DJTLandscapeViewController> landscapeViewController() override;

private:
    platform::Ref<DJTLandscapeViewController> m_landscapeViewController;
};
