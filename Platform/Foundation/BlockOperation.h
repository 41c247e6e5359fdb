#pragma once
#include "Platform/Foundation/Operation.h"

#include <functional>

namespace platform {

/// An operation that runs one block. The block receives the operation, so a long block can
/// look at isCancelled() as it goes. Counted like any operation; runs on its queue's worker.
class PLATFORM_API BlockOperation : public Operation {
    QB_OBJECT(BlockOperation)
public:
    using Block = std::function<void(const Operation& self)>;

    explicit BlockOperation(Block block);
    explicit BlockOperation(std::function<void()> block);

    void main() override;

private:
    Block _block;
};

}  // namespace platform
