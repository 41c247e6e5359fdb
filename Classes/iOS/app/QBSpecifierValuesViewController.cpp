/*
 * Supplies the class info that places this list of choices under the platform's own values
 * controller.
 */
#include "Classes/iOS/app/QBSpecifierValuesViewController.h"

const platform::ClassInfo& QBSpecifierValuesViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBSpecifierValuesViewController>(
        "QBSpecifierValuesViewController", platform::SpecifierValuesViewController::staticClassInfo());
    return info;
}
