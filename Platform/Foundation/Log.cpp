/*
 * Formats texts with a bounded set of printf-like conversions and sends finished lines to a
 * replaceable sink. formatWith walks the format, readConversion parses each conversion, and
 * formatConversion turns one argument into text, which is escaped if the result is meant for the
 * log. Finished lines reach logLine, which hands them to the installed sink or to stderr.
 * LogCapture builds on the same sink: it installs its own, keeps the previous one, and puts that
 * back when it ends.
 */
#include "Platform/Foundation/Log.h"

#include "Platform/Foundation/PathUtilities.h"
#include "Platform/Foundation/Status.h"
#include "Platform/Foundation/Utf8Text.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>

namespace platform {
namespace {

// The lock covers reading and replacing `sink`, not calling it. An empty sink means stderr.
struct SinkState {
    std::mutex lock;
    LogSink sink;
};

SinkState& sinkState()
{
    static auto* state = new SinkState;  // outlives static destruction: late log lines still go out
    return *state;
}

// Widths and precisions come from format texts, some of them read from files: a bound keeps
// one conversion from asking for gigabytes.
constexpr int kMaxWidth = 128;
constexpr int kMaxPrecision = 128;

// One conversion as written: flags, width, precision and the conversion character. Length
// modifiers are skipped, since each argument knows its own width.
struct Conversion {
    std::string flags;
    // A negative number means nothing was read. readConversion sets a width of 0 when no digits
    // are written, and printfSpec leaves that out; a precision of 0 is kept, since "%.0f" differs
    // from "%f".
    int width = -1;
    int precision = -1;
    char conversion = 0;
    bool supported = false;
};

// Clamping after each digit keeps the product small, so a long run of digits cannot overflow: with
// a bound of 128, "999" goes 9, 99, 128. All digits are consumed even past the bound, and no
// digits give 0.
int readBoundedNumber(std::string_view format, std::size_t& at, int bound)
{
    int number = 0;
    while (at < format.size() && format[at] >= '0' && format[at] <= '9') {
        number = std::min(bound, number * 10 + (format[at] - '0'));
        ++at;
    }
    return number;
}

// Reads the conversion that starts after the '%' at `at`; leaves `at` on its last character,
// or at the end of `format` when the text ends inside it.
Conversion readConversion(std::string_view format, std::size_t& at)
{
    Conversion result;
    bool refused = false;
    while (at < format.size() && std::string_view("-+ #0").find(format[at]) != std::string_view::npos)
        result.flags += format[at++];
    if (at < format.size() && format[at] == '*') {
        // A refused conversion is still read on to its conversion character, so that formatWith
        // can show it whole and continue after it.
        refused = true;  // the width would be a further argument
        ++at;
    }
    result.width = readBoundedNumber(format, at, kMaxWidth);
    if (at < format.size() && format[at] == '$') {
        refused = true;  // arguments are taken in order
        ++at;
    }
    if (at < format.size() && format[at] == '.') {
        ++at;
        if (at < format.size() && format[at] == '*') {
            refused = true;
            ++at;
        }
        result.precision = readBoundedNumber(format, at, kMaxPrecision);
    }
    for (; at < format.size() && std::string_view("hlqzjtL").find(format[at]) != std::string_view::npos; ++at)
        refused = refused || format[at] == 'L';  // a long double is never passed
    // The text ended inside the conversion: `supported` stays false, and the caller recognises the
    // case by `at` having reached the end.
    if (at >= format.size()) return result;
    result.conversion = format[at];
    result.supported = !refused && std::string_view("diuxfgsp@").find(result.conversion) != std::string_view::npos;
    return result;
}

// `tail` is the length modifier and conversion for snprintf, such as PRId64.
std::string printfSpec(const Conversion& conversion, std::string_view tail)
{
    // The numbers are written from the clamped fields, not copied from the format, so "%500d" asks
    // snprintf for a width of 128.
    std::string spec = "%" + conversion.flags;
    if (conversion.width > 0) spec += std::to_string(conversion.width);
    if (conversion.precision >= 0) spec += "." + std::to_string(conversion.precision);
    spec += tail;
    return spec;
}

// Applies precision and width to text that does not go through snprintf with them. Both count
// bytes: "abcdef" with width 5 and precision 3 becomes "  abc", or "abc  " with the '-' flag.
// Precision cuts first, then width fills.
std::string padded(std::string text, const Conversion& conversion)
{
    if (conversion.precision >= 0 && text.size() > static_cast<std::size_t>(conversion.precision))
        text.resize(static_cast<std::size_t>(conversion.precision));
    const std::size_t width = static_cast<std::size_t>(std::max(conversion.width, 0));
    if (text.size() >= width) return text;
    const std::string fill(width - text.size(), ' ');
    return conversion.flags.find('-') != std::string::npos ? text + fill : fill + text;
}

// Formats one supported conversion. Bounded widths and precisions keep every number within
// the buffer: the largest double in %f with the largest precision takes under 450 characters.
std::string formatConversion(const Conversion& conversion, const FormatArgument& argument)
{
    char buffer[512];
    const Value& value = argument.value();
    switch (conversion.conversion) {
    case 'd':
    case 'i':
        // The value is converted to 64 bits and the tail names that same width, so a length
        // modifier in the format has no effect: "%hd" and "%lld" print alike.
        std::snprintf(buffer, sizeof buffer, printfSpec(conversion, PRId64).c_str(), value.toInt64());
        return buffer;
    case 'u':
        std::snprintf(buffer, sizeof buffer, printfSpec(conversion, PRIu64).c_str(), value.toUInt64());
        return buffer;
    case 'x':
        std::snprintf(buffer, sizeof buffer, printfSpec(conversion, PRIx64).c_str(), value.toUInt64());
        return buffer;
    case 'f':
    case 'g':
        std::snprintf(buffer, sizeof buffer, printfSpec(conversion, std::string(1, conversion.conversion)).c_str(), value.toDouble());
        return buffer;
    case 'p':
        // An argument given as a raw pointer prints that address; otherwise the address is that of
        // the object in the value.
        std::snprintf(buffer, sizeof buffer, "%p", argument.isPointer() ? argument.pointer() : static_cast<const void*>(value.asObject()));
        return padded(buffer, conversion);
    case '@':
        if (argument.isPointer()) {
            std::snprintf(buffer, sizeof buffer, "%p", argument.pointer());
            return padded(buffer, conversion);
        }
        return padded(value.description(), conversion);
    default:
        // Only 's' gets here, because formatWith passes on supported conversions alone. A string
        // prints its own text, other values their description.
        return padded(value.isString() ? value.asString() : value.description(), conversion);
    }
}

// The byte is unsigned so that both halves index 0 to 15; 0x1B is written as "\x1b".
void appendEscapedByte(std::string& out, unsigned char byte)
{
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
}

bool isC1ControlOrLineSeparator(std::string_view character)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(character[i]); };
    // The caller has already checked the UTF-8, so the second byte is at least 0x80 and this test
    // covers U+0080 to U+009F. The three-byte test below matches E2 80 A8 and E2 80 A9.
    if (character.size() == 2) return byte(0) == 0xC2 && byte(1) < 0xA0;
    return character.size() == 3 && byte(0) == 0xE2 && byte(1) == 0x80 && (byte(2) == 0xA8 || byte(2) == 0xA9);
}

void appendEscapedCodePoint(std::string& out, std::string_view character)
{
    // Only the two-byte C1 range and U+2028/U+2029 come here.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(character[i])); };
    const unsigned codePoint = character.size() == 2 ? ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F)
                                                     : ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\u%04x", codePoint);
    out += buffer;
}

/// `text` with everything that could break or forge a line of the log escaped.
void appendEscapedForLog(std::string& out, std::string_view text)
{
    // Printable ASCII is copied, other ASCII is escaped byte by byte, and the rest is taken one
    // character at a time. DEL (0x7F) fails the first test and ends up in the default case as
    // "\x7f".
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead >= 0x20 && lead < 0x7F) {
            out += text[i++];
            continue;
        }
        if (lead < 0x80) {
            switch (lead) {
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default: appendEscapedByte(out, lead);
            }
            ++i;
            continue;
        }
        const std::string_view character = text.substr(i, firstCharacterLength(text.substr(i)));
        if (firstInvalidUtf8Offset(character) != std::string_view::npos) {
            // Bytes that do not form a valid character are each written in hex, so the line stays
            // valid UTF-8 and the bytes can still be read from it.
            for (const char byte : character) appendEscapedByte(out, static_cast<unsigned char>(byte));
        } else if (isC1ControlOrLineSeparator(character)) {
            appendEscapedCodePoint(out, character);
        } else {
            out.append(character);
        }
        i += character.size();
    }
}

enum class Arguments : std::uint8_t { asTheyAre, escapedForLog };

// Copies plain text and replaces conversions with arguments in order. With arguments 1, 2 and 3,
// "%d %c %d" gives "1 (unsupported %c) 3". Arguments left over at the end are ignored.
std::string formatWith(std::string_view format, std::initializer_list<FormatArgument> arguments, Arguments treatment)
{
    std::string out;
    out.reserve(format.size() + 16 * arguments.size());
    auto next = arguments.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        // A '%' as the very last character has nothing to convert and is copied as it is.
        if (c != '%' || i + 1 >= format.size()) {
            out += c;
            continue;
        }
        if (format[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        const Conversion conversion = readConversion(format, end);
        // A conversion cut off by the end of the text is written out as it stands and uses no
        // argument.
        if (end >= format.size()) {
            out.append(format.substr(i));
            break;
        }
        const std::string_view written = format.substr(i, end - i + 1);
        if (!conversion.supported) {
            // Each conversion stands for one argument, so those after it keep their places.
            out.append("(unsupported ").append(written).append(")");
            if (next != arguments.end()) ++next;
        } else if (next == arguments.end()) {
            out.append(written);  // a missing argument leaves the conversion visible
        } else if (treatment == Arguments::escapedForLog) {
            // Escaping comes after padding and cutting, so an escaped argument can be longer than
            // its width or precision.
            appendEscapedForLog(out, formatConversion(conversion, *next));
            ++next;
        } else {
            out += formatConversion(conversion, *next);
            ++next;
        }
        // `end` is on the conversion character; the loop's increment then moves past it.
        i = end;
    }
    return out;
}

}  // namespace

std::string formatString(std::string_view format, std::initializer_list<FormatArgument> arguments)
{
    return formatWith(format, arguments, Arguments::asTheyAre);
}

std::string formatLogLine(std::string_view format, std::initializer_list<FormatArgument> arguments)
{
    return formatWith(format, arguments, Arguments::escapedForLog);
}

void logLine(const std::string& line)
{
    SinkState& state = sinkState();
    LogSink sink;
    {
        // The sink is copied under the lock and called without it, so a sink may itself log or
        // replace the sink without deadlocking. A thread that has made its copy can therefore
        // still call a sink that has just been replaced.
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
    // The description is passed as an argument, so a '%' in it is not read as a conversion and its
    // control characters are escaped.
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

// Shared by the capture and the sink it installs, since another thread may still be running a copy
// of that sink after the capture is gone.
struct LogCapture::Impl {
    mutable std::mutex lock;
    std::vector<std::string> lines;
    LogSink passOn;  // where the lines of threads not collected go
};

LogCapture::LogCapture(Threads threads) : _impl(std::make_shared<Impl>())
{
    // The thread is noted here, so the one that counts as calling is the one that constructs the
    // capture.
    const std::optional<std::thread::id> only =
        threads == Threads::callingOnly ? std::optional(std::this_thread::get_id()) : std::nullopt;
    _previous = setLogSink([impl = _impl, only](const std::string& line) {
        std::unique_lock guard(impl->lock);
        if (!only || *only == std::this_thread::get_id()) {
            impl->lines.push_back(line);
            return;
        }
        const LogSink passOn = impl->passOn;
        // Unlocked before passing on, so the earlier sink may log again or take its time without
        // holding up this capture.
        guard.unlock();
        if (passOn) passOn(line);
        else std::fprintf(stderr, "%s\n", line.c_str());
    });
    // The previous sink is known only once setLogSink returns, and by then other threads may
    // already be in the new sink, hence the lock.
    const std::lock_guard guard(_impl->lock);
    _impl->passOn = _previous;
}

// Each capture puts back the sink it found, so nested captures have to end in the reverse order of
// their creation.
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
    // Counts lines, not occurrences: a line that holds the fragment twice counts once, and an
    // empty fragment matches every line.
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
