#pragma once
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Responder.h"

/// The navigation controller that hosts `responder`: the responder itself when it is one,
/// else the answer of its next responder; none where the responder chain ends. A search
/// display answers the navigation controller it hosts its results in. Main thread.
platform::Ref<platform::NavigationController> vq_hostingNavigationController(platform::Responder& responder);
