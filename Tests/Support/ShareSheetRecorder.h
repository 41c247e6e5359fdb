#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/Services/ShareSheet.h"

#include <vector>

namespace qbtest {

/// Keeps what is handed to the share sheet, in order.
class ShareSheetRecorder final : public platform::Object, public platform::ShareSheet {
public:
    void share(const platform::ShareRequest& request) override { shared.push_back(request); }
    std::vector<platform::ShareRequest> shared;
};

}  // namespace qbtest
