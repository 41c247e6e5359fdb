#include "Platform/Foundation/Log.h"

#include "Platform/Foundation/PathUtilities.h"
#include "Platform/Foundation/Status.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <mutex>

namespace platform {
namespace {

struct SinkState {
    std::mutex lock;
    LogSink sink;
};

SinkState& sinkState()
{
    static auto* state = new SinkState;  // outlives static destruction: late log lines still go out
    return *state;
}

// Formats one printf conversion (flags, width, precision and length included in `spec`).
std::string formatConversion(const std::string& spec, char conversion, const FormatArgument& argument)
{
    char buffer[512];
    const Value& value = argument.value();
    std::string printfSpec = spec;
    // Length modifiers are ours to choose, since the argument's width is known.
    printfSpec.erase(std::remove_if(printfSpec.begin(), printfSpec.end(),
                                    [](char c) { return c == 'l' || c == 'h' || c == 'q' || c == 'z' || c == 'j' || c == 't'; }),
                     printfSpec.end());
    switch (conversion) {
    case 'd':
    case 'i':
        std::snprintf(buffer, sizeof buffer, (printfSpec + PRId64).c_str(), value.toInt64());
        break;
    case 'u':
    case 'x':
    case 'X':
    case 'o': {
        const std::string length = conversion == 'u' ? PRIu64 : conversion == 'x' ? PRIx64 : conversion == 'X' ? PRIX64 : PRIo64;
        std::snprintf(buffer, sizeof buffer, (printfSpec + length).c_str(), value.toUInt64());
        break;
    }
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
        std::snprintf(buffer, sizeof buffer, (printfSpec + conversion).c_str(), value.toDouble());
        break;
    case 'c':
        std::snprintf(buffer, sizeof buffer, (printfSpec + 'c').c_str(), static_cast<int>(value.toInt64()));
        break;
    case 'p':
        std::snprintf(buffer, sizeof buffer, "%p", argument.isPointer() ? argument.pointer() : static_cast<const void*>(value.asObject()));
        break;
    case 's':
    default: {
        const std::string text = value.isString() ? value.asString() : value.description();
        if (printfSpec == "%") return text;
        std::snprintf(buffer, sizeof buffer, (printfSpec + 's').c_str(), text.c_str());
        break;
    }
    }
    return buffer;
}

}  // namespace

std::string formatString(std::string_view format, std::initializer_list<FormatArgument> arguments)
{
    std::string out;
    out.reserve(format.size() + 16 * arguments.size());
    auto next = arguments.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c != '%' || i + 1 >= format.size()) {
            out += c;
            continue;
        }
        if (format[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // Collect flags, width, precision and length up to the conversion character.
        std::size_t j = i + 1;
        while (j < format.size() && std::string_view("-+ #0123456789.*lhqzjtL").find(format[j]) != std::string_view::npos) ++j;
        if (j >= format.size()) {
            out.append(format.substr(i));
            break;
        }
        const char conversion = format[j];
        const std::string spec(format.substr(i, j - i));
        if (next == arguments.end()) {
            out.append(format.substr(i, j - i + 1));  // a missing argument leaves the conversion visible
        } else if (conversion == '@') {
            const Value& value = next->value();
            out += next->isPointer() ? formatConversion("%", 'p', *next) : value.description();
            ++next;
        } else {
            out += formatConversion(spec, conversion, *next);
            ++next;
        }
        i = j;
    }
    return out;
}

void logLine(const std::string& line)
{
    SinkState& state = sinkState();
    LogSink sink;
    {
        std::lock_guard guard(state.lock);
        sink = state.sink;
    }
    if (sink) {
        sink(line);
        return;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
}

void logStatus(const Status& status, std::source_location where)
{
    if (status.ok()) return;
    log("%@ [%s:%d]", status.description(), paths::lastComponent(where.file_name()), static_cast<int>(where.line()));
}

void logWithLine(std::string_view text, std::source_location where)
{
    log("%s [Line %d] %@", where.function_name(), static_cast<int>(where.line()), std::string(text));
}

LogSink setLogSink(LogSink sink)
{
    SinkState& state = sinkState();
    std::lock_guard guard(state.lock);
    return std::exchange(state.sink, std::move(sink));
}

struct LogCapture::Impl {
    mutable std::mutex lock;
    std::vector<std::string> lines;
};

LogCapture::LogCapture() : _impl(std::make_shared<Impl>())
{
    _previous = setLogSink([impl = _impl](const std::string& line) {
        std::lock_guard guard(impl->lock);
        impl->lines.push_back(line);
    });
}

LogCapture::~LogCapture() { setLogSink(std::move(_previous)); }

std::vector<std::string> LogCapture::lines() const
{
    std::lock_guard guard(_impl->lock);
    return _impl->lines;
}

bool LogCapture::contains(std::string_view fragment) const { return count(fragment) > 0; }

std::size_t LogCapture::count(std::string_view fragment) const
{
    std::lock_guard guard(_impl->lock);
    return static_cast<std::size_t>(std::count_if(_impl->lines.begin(), _impl->lines.end(), [&](const std::string& line) {
        return line.find(fragment) != std::string::npos;
    }));
}

void LogCapture::clear()
{
    std::lock_guard guard(_impl->lock);
    _impl->lines.clear();
}

}  // namespace platform
