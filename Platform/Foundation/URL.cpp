#include "Platform/Foundation/URL.h"

#include "Platform/Foundation/PathUtilities.h"

#include <QUrl>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace platform {
namespace {

QUrl toQUrl(const std::string& text) { return QUrl(QString::fromStdString(text), QUrl::StrictMode); }

/// Whether a path keeps `c` as it is in a file URL: the characters a URL's path may hold,
/// as Qt leaves them, so a URL made here reads as one made there.
bool keptInPath(unsigned char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("-._~!$&'()*+,;=:@/[]").find(static_cast<char>(c)) != std::string_view::npos;
}

/// The path's bytes, percent-encoded byte by byte where a URL may not hold them: UTF-8 as
/// any URL writes it, and the bytes of a name that is not UTF-8 as they are.
std::string percentEncodedPath(std::string_view path)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(path.size());
    for (const char byte : path) {
        const auto c = static_cast<unsigned char>(byte);
        if (keptInPath(c)) {
            encoded += byte;
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 0xF];
        }
    }
    return encoded;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/// The bytes a percent-encoded path stands for, whatever they are.
std::string percentDecodedBytes(std::string_view encoded)
{
    std::string bytes;
    bytes.reserve(encoded.size());
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] == '%' && i + 2 < encoded.size()) {
            const int high = hexValue(encoded[i + 1]);
            const int low = hexValue(encoded[i + 2]);
            if (high >= 0 && low >= 0) {
                bytes += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        bytes += encoded[i];
    }
    return bytes;
}

/// A file URL on this machine (no host): its path is kept as bytes, not as text.
bool isLocalFileURL(const URL& url) { return url.isFileURL() && toQUrl(url.absoluteString()).host().isEmpty(); }

URL withPath(const URL& url, const std::string& path)
{
    if (isLocalFileURL(url)) return URL::fileURL(path);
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
    // A path is bytes, which need not be UTF-8: it is never taken through a text type.
    std::string absolute(path);
    if (absolute.front() != '/') {
        std::error_code error;
        const std::string current = std::filesystem::current_path(error).string();
        if (error) return URL();
        absolute = current + (current.ends_with('/') ? "" : "/") + absolute;
    }
    // The authority stays empty: the path's own first slash follows "file://".
    return URL("file://" + percentEncodedPath(absolute));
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
    if (q.isLocalFile() && q.host().isEmpty()) return percentDecodedBytes(q.path(QUrl::FullyEncoded).toStdString());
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
