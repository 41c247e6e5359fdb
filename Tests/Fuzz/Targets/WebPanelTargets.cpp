/*
 * Runs four text and property list readers over raw bytes and checks rules on what they return,
 * not exact results. Each target pairs a seed function with a body that converts the input to the
 * reader's argument type, calls the reader and returns a fault text, or an empty string when the
 * rules hold. Input that a reader rejects counts as a pass, so only accepted output is judged. The
 * targets share no state and can run in any order.
 */
#include "Fuzz/Targets/WebPanelTargets.h"

#include "Classes/core/QBTWebNotificationChecker.h"
#include "Classes/core/QBTWebPanelChecker.h"
#include "Platform/Foundation/Data.h"
#include "Platform/Net/NetworkReachability.h"

#include <cctype>
#include <string>

namespace qbfuzz {
namespace {

Bytes bytesOf(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// The cast matters: std::isspace is undefined for negative values, which a plain char above 127
// may have.
bool hasSpace(const std::string& text)
{
    for (const char c : text)
        if (std::isspace(static_cast<unsigned char>(c))) return true;
    return false;
}

}  // namespace

std::vector<FuzzTarget> webPanelTargets()
{
    const auto seeds = [] {
        // The seeds cover well-formed pairs, a flag without "=", an empty key, an empty value,
        // white space around "=", a second "=" and a carriage return.
        return std::vector<Bytes>{bytesOf("url=https://news.example/panel\np=0:0,1:7,3:30\ns=!spotify"),
                                  bytesOf("ud-x-QBTWebNotificationCheckDisabled=1 url=x\nflag\nempty=\n=v"),
                                  bytesOf("a=1\tb= =c\r\nd=e=f\n\n")};
    };
    // The list starts with one empty string so that back() is valid at the first byte; empty input
    // therefore passes a single empty string on.
    return {FuzzTarget{"web-panel-announcement", seeds, [](std::span<const std::uint8_t> input) {
                           // One TXT string a line.
                           std::vector<std::string> strings(1);
                           for (const std::uint8_t byte : input) {
                               // Every newline opens a new string, even at the end: "a\n\nb\n"
                               // becomes "a", "", "b" and "".
                               if (byte == '\n') strings.emplace_back();
                               else strings.back().push_back(static_cast<char>(byte));
                           }
                           for (const auto& [key, value] : QBTWebPanelChecker::panelInfoFromStrings(strings)) {
                               if (key.empty() || value.empty()) return std::string("an empty key or value: ") + key + "=" + value;
                               if (hasSpace(key) || hasSpace(value)) return "white space in a pair: " + key + "=" + value;
                               // Only the key is barred from holding "=". From "d=e=f" a value of
                               // "e=f" would pass, while a key of "d=e" would be a fault.
                               if (key.find('=') != std::string::npos) return "\"=\" in a key: " + key;
                           }
                           return std::string();
                       }},
            FuzzTarget{"web-message-property-list",
                       [] {
                           return std::vector<Bytes>{
                               bytesOf("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>title</key><string>Hi</string>"
                                       "<key>msg</key><string>News</string><key>url</key><string>https://a.example/</string>"
                                       "</dict></plist>"),
                               bytesOf("<plist><dict><key>url</key><string>file:///etc/passwd</string></dict></plist>"),
                               bytesOf("bplist00")};
                       },
                       [](std::span<const std::uint8_t> input) {
                           const auto message = QBTWebNotificationChecker::messageFromPropertyList(platform::Data(input.data(), input.size()));
                           // A message without a link is a valid outcome, as is no message at all.
                           if (!message || !message->link) return std::string();
                           const std::string scheme = message->link->scheme();
                           // The comparison is exact, so a scheme returned in capitals would be
                           // reported as well.
                           if (scheme != "https" && scheme != "http") return "a link the browser would not take: " + scheme;
                           return std::string();
                       }},
            FuzzTarget{"web-message-name",
                       [] { return std::vector<Bytes>{bytesOf("welcome"), bytesOf("../../x"), bytesOf("a b")}; },
                       [](std::span<const std::uint8_t> input) {
                           const std::string name(input.begin(), input.end());
                           // A refused name ends the check, so a reader that refuses too much is
                           // not noticed here.
                           if (!QBTWebNotificationChecker::isSafeMessageName(name)) return std::string();
                           // Checked separately from the reader's own test: a name with a slash, a
                           // leading dot or more than 64 bytes must not get through. "../../x"
                           // breaks the first two rules; a plain name of 64 bytes passes and one
                           // of 65 does not.
                           if (name.find('/') != std::string::npos || name.starts_with(".") || name.size() > 64)
                               return "an unsafe name passed: " + name;
                           return std::string();
                       }},
            FuzzTarget{"network-route-table",
                       [] {
                           // One seed for each layout: the IPv4 table has a header line and the
                           // interface name first, the IPv6 table has no header and the name last.
                           return std::vector<Bytes>{
                               bytesOf("Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\n"
                                       "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"),
                               bytesOf("00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
                                       "fe800000000000000000000000000001 00000400 00000001 00000000 00000003 enp3s0\n")};
                       },
                       [](std::span<const std::uint8_t> input) {
                           // A view of the input itself, with no terminating zero, so the readers
                           // must keep to its size.
                           const std::string_view table(reinterpret_cast<const char*>(input.data()), input.size());
                           // Both readers get the same bytes, so each also meets the other's
                           // layout.
                           for (const auto& names : {platform::NetworkReachability::defaultRouteInterfacesIPv4(table),
                                                     platform::NetworkReachability::defaultRouteInterfacesIPv6(table)})
                               for (const std::string& name : names)
                                   if (name.empty() || name.find('\n') != std::string::npos) return "an interface name out of a line: " + name;
                           return std::string();
                       }}};
}

}  // namespace qbfuzz
