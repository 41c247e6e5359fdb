#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Value.h"

#include <functional>
#include <initializer_list>
#include <source_location>
#include <string>
#include <string_view>

namespace platform {

class Status;

/// One argument of a formatted text: a value, printed by `%@` as its description, or by the
/// printf conversions (`%d`, `%s`, `%f`, `%x`, `%p`, …) as a number or C string.
class PLATFORM_API FormatArgument {
public:
    template <class T>
    FormatArgument(const T& value) : _value(Value(value)) {}  // NOLINT: implicit by design
    FormatArgument(const void* pointer) : _pointer(pointer), _isPointer(true) {}
    FormatArgument(const char* text) : _value(Value(text ? text : "(null)")) {}
    FormatArgument(char* text) : FormatArgument(static_cast<const char*>(text)) {}

    const Value& value() const noexcept { return _value; }
    bool isPointer() const noexcept { return _isPointer; }
    const void* pointer() const noexcept { return _pointer; }

private:
    Value _value;
    const void* _pointer = nullptr;
    bool _isPointer = false;
};

/// Formats `format` with the program's conversions: `%@` takes any value's description, `%d`,
/// `%i`, `%u`, `%x`, `%f`, `%g`, `%s` and `%p` take numbers and strings (flags, a width and a
/// precision of at most 128, length modifiers ignored), `%%` is a percent sign. Any other
/// conversion, or one with a `*` width or precision, is written as "(unsupported %…)" and uses
/// up its argument. Any thread.
PLATFORM_API std::string formatString(std::string_view format, std::initializer_list<FormatArgument> arguments);

template <class... Arguments>
std::string format(std::string_view text, const Arguments&... arguments)
{
    return formatString(text, {FormatArgument(arguments)...});
}

/// As formatString, for a line of the log: what the arguments put in (names, paths, error
/// texts) has its control characters escaped — "\n", "\r", "\t", "\xHH" for other C0 controls,
/// DEL and bytes that are not UTF-8, "\u0085" and the like for C1 controls and the line and
/// paragraph separators — so no file name can break a line or forge one. The format's own text
/// stays as written. Any thread.
PLATFORM_API std::string formatLogLine(std::string_view format, std::initializer_list<FormatArgument> arguments);

/// Writes one line to the log sink (stderr unless replaced). Any thread but the render thread.
PLATFORM_API void logLine(const std::string& line);

template <class... Arguments>
void log(std::string_view text, const Arguments&... arguments)
{
    logLine(formatLogLine(text, {FormatArgument(arguments)...}));
}

/// Writes a failing status as "<description> [file:line]"; does nothing for success.
PLATFORM_API void logStatus(const Status& status, std::source_location where = std::source_location::current());

/// Writes "<text> [Line n]" with the function name in front, as the framework logs.
PLATFORM_API void logWithLine(std::string_view text, std::source_location where = std::source_location::current());

using LogSink = std::function<void(const std::string& line)>;

/// Replaces the sink; an empty sink restores stderr. Returns the sink that was installed.
PLATFORM_API LogSink setLogSink(LogSink sink);

/// Collects the lines logged while it lives; the previous sink is restored on destruction.
/// Meant for tests. A test that counts every warning of a call it makes itself collects only
/// its own thread's lines, so that a worker left running by an earlier test cannot add one;
/// the other threads' lines then go where they went before.
class PLATFORM_API LogCapture {
public:
    enum class Threads { any, callingOnly };

    explicit LogCapture(Threads threads = Threads::any);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const;
    bool contains(std::string_view fragment) const;
    std::size_t count(std::string_view fragment) const;
    void clear();

private:
    struct Impl;
    std::shared_ptr<Impl> _impl;
    LogSink _previous;
};

}  // namespace platform
