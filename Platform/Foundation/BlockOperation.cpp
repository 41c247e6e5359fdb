/*
 * Runs a stored callable as the body of an operation, then drops it; an empty one is skipped, and
 * so is a second call of main.
 */
#include "Platform/Foundation/BlockOperation.h"

namespace platform {

const ClassInfo& BlockOperation::staticClassInfo()
{
    static const ClassInfo info = ClassInfo::describe<BlockOperation>("BlockOperation", Operation::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(BlockOperation);

BlockOperation::BlockOperation(Block block) : _block(std::move(block)) {}

// Wrapped to ignore the operation, so main has one signature to call.
BlockOperation::BlockOperation(std::function<void()> block)
    : _block([block = std::move(block)](const Operation&) { block(); })
{
}

void BlockOperation::main()
{
    if (_block) _block(*this);
    _block = nullptr;  // what the block captured goes with it
}

}  // namespace platform
