#include "Fuzz/Targets/WebPanelTargets.h"

#include "Classes/core/QBTWebPanelChecker.h"

#include <cctype>
#include <string>

namespace qbfuzz {
namespace {

Bytes bytesOf(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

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
        return std::vector<Bytes>{bytesOf("url=https://news.example/panel\np=0:0,1:7,3:30\ns=!spotify"),
                                  bytesOf("ud-x-QBTWebNotificationCheckDisabled=1 url=x\nflag\nempty=\n=v"),
                                  bytesOf("a=1\tb= =c\r\nd=e=f\n\n")};
    };
    return {FuzzTarget{"web-panel-announcement", seeds, [](std::span<const std::uint8_t> input) {
                           // One TXT string a line.
                           std::vector<std::string> strings(1);
                           for (const std::uint8_t byte : input) {
                               if (byte == '\n') strings.emplace_back();
                               else strings.back().push_back(static_cast<char>(byte));
                           }
                           for (const auto& [key, value] : QBTWebPanelChecker::panelInfoFromStrings(strings)) {
                               if (key.empty() || value.empty()) return std::string("an empty key or value: ") + key + "=" + value;
                               if (hasSpace(key) || hasSpace(value)) return "white space in a pair: " + key + "=" + value;
                               if (key.find('=') != std::string::npos) return "\"=\" in a key: " + key;
                           }
                           return std::string();
                       }}};
}

}  // namespace qbfuzz
