/*
 * Forwards transaction calls to the shared Animator and stores nothing itself. Each begin() needs
 * its commit(); ActionsDisabled ties the pair to a scope, opening a transaction in its constructor
 * and committing it in its destructor.
 */
#include "Platform/UI/Transaction.h"

#include "Platform/UI/detail/Animator.h"

namespace platform {

void Transaction::begin()
{
    detail::Animator::shared().beginTransaction();
}

void Transaction::commit()
{
    detail::Animator::shared().commitTransaction();
}

void Transaction::setDisableActions(bool disabled)
{
    detail::Animator::shared().setTransactionDisablesActions(disabled);
}

bool Transaction::disableActions()
{
    return detail::Animator::shared().actionsDisabled();
}

void Transaction::setAnimationDuration(double seconds)
{
    detail::Animator::shared().setTransactionDuration(seconds);
}

double Transaction::animationDuration()
{
    return detail::Animator::shared().transactionDuration();
}

void Transaction::setAnimationCurve(AnimationCurve curve)
{
    detail::Animator::shared().setTransactionCurve(curve);
}

AnimationCurve Transaction::animationCurve()
{
    return detail::Animator::shared().transactionCurve();
}

void Transaction::setCompletionBlock(std::function<void()> completion)
{
    detail::Animator::shared().setTransactionCompletion(std::move(completion));
}

void Transaction::flush()
{
    // Changes already tell their windows, which draw at their next frame: nothing is held back.
}

ActionsDisabled::ActionsDisabled()
{
    // The transaction must be open first: otherwise the setting would fall on the enclosing
    // transaction, or on none, instead of ending with this scope.
    Transaction::begin();
    Transaction::setDisableActions(true);
}

ActionsDisabled::~ActionsDisabled()
{
    Transaction::commit();
}

}  // namespace platform
