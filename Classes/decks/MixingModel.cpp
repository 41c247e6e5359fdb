/*
 * Keeps the function that finds the model root in one atomic pointer, which provideShared sets and
 * shared calls, answering null until then.
 */
#include "Classes/decks/MixingModel.h"

#include <atomic>

namespace {

std::atomic<platform::WeakInterface<MixingModel> (*)()> sharedRoot{nullptr};

}  // namespace

platform::WeakInterface<MixingModel> MixingModel::shared()
{
    const auto root = sharedRoot.load(std::memory_order_acquire);
    return root ? root() : nullptr;
}

bool MixingModel::provideShared(platform::WeakInterface<MixingModel> (*root)()) noexcept
{
    sharedRoot.store(root, std::memory_order_release);
    return true;
}
