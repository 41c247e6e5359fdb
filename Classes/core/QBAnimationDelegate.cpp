#include "Classes/core/QBAnimationDelegate.h"

// Out of line, so that the interface's type information lives in one library.
QBAnimationDelegate::~QBAnimationDelegate() = default;
