/*
 * Goes through QString for the case mapping; lengths are passed explicitly because a view need not
 * end in a null and capitals may take more bytes.
 */
#include "Platform/Foundation/TextCase.h"

#include <QString>

namespace platform {

std::string uppercaseString(std::string_view text)
{
    const QByteArray upper =
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toUpper().toUtf8();
    return std::string(upper.constData(), static_cast<std::size_t>(upper.size()));
}

}  // namespace platform
