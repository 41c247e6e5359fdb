#include "Platform/Foundation/URL.h"

#include "Platform/Foundation/PathUtilities.h"

#include <QDir>
#include <QUrl>

#include <algorithm>

namespace platform {
namespace {

QUrl toQUrl(const std::string& text) { return QUrl(QString::fromStdString(text), QUrl::StrictMode); }

URL withPath(const URL& url, const std::string& path)
{
    QUrl q = toQUrl(url.absoluteString());
    q.setPath(QString::fromStdString(path));
    return URL::fromString(q.toString(QUrl::FullyEncoded).toStdString());
}

}  // namespace

URL URL::fromString(std::string_view text)
{
    const QUrl q(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), QUrl::StrictMode);
    if (!q.isValid() || q.scheme().isEmpty()) return URL();
    // The parser lowers the scheme; keep it as written, since schemes that name media sources
    // ("com.apple.iTunes") are looked up exactly.
    std::string normalized = q.toString(QUrl::FullyEncoded).toStdString();
    const std::size_t schemeLength = static_cast<std::size_t>(q.scheme().size());
    normalized.replace(0, schemeLength, text.substr(0, schemeLength));
    return URL(std::move(normalized));
}

URL URL::fileURL(std::string_view path)
{
    if (path.empty()) return URL();
    QString absolute = QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
    if (!QDir::isAbsolutePath(absolute)) absolute = QDir::current().absoluteFilePath(absolute);
    return URL(QUrl::fromLocalFile(absolute).toString(QUrl::FullyEncoded).toStdString());
}

bool URL::isFileURL() const
{
    const std::string own = scheme();
    return own.size() == 4 && QString::fromStdString(own).compare("file", Qt::CaseInsensitive) == 0;
}

std::string URL::scheme() const { return _string.substr(0, std::min(_string.find(':'), _string.size())); }

std::string URL::host() const { return toQUrl(_string).host().toStdString(); }

std::string URL::query() const { return toQUrl(_string).query().toStdString(); }

std::string URL::path() const
{
    const QUrl q = toQUrl(_string);
    return (q.isLocalFile() ? q.toLocalFile() : q.path()).toStdString();
}

std::string URL::lastPathComponent() const { return paths::lastComponent(path()); }

std::string URL::pathExtension() const { return paths::extension(path()); }

URL URL::appendingPathComponent(std::string_view component) const
{
    return withPath(*this, paths::join(path(), component));
}

URL URL::deletingLastPathComponent() const { return withPath(*this, paths::deletingLastComponent(path())); }

URL URL::deletingPathExtension() const { return withPath(*this, paths::deletingExtension(path())); }

URL URL::appendingPathExtension(std::string_view extension) const
{
    return withPath(*this, path() + "." + std::string(extension));
}

}  // namespace platform
