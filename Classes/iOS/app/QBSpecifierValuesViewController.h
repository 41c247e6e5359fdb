#pragma once
#include "Platform/UI/SpecifierValuesViewController.h"

/// The program's list of choices of a multi-value setting: the platform's, as it is.
class QBSpecifierValuesViewController : public platform::SpecifierValuesViewController {
    QB_OBJECT(QBSpecifierValuesViewController)
public:
    using platform::SpecifierValuesViewController::SpecifierValuesViewController;
};
