#pragma once
#include "Platform/Foundation/Error.h"
#include "Platform/UI/AlertView.h"

/// The alert that tells the user of `error`: its description as the title, one "OK" button.
/// Main thread.
platform::Ref<platform::AlertView> alertViewWithError(const platform::Error& error);
