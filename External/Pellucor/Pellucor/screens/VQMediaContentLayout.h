#pragma once
#include <cstdint>
#include <string>
#include <string_view>

/// The two layouts of the library's lists, rows (the table) and tiles (the grid), and where a
/// source keeps the one its lists show: one user default per source, which the library
/// registers as the grid and the lists' layout buttons write.
class VQMediaContentLayout {
public:
    static constexpr std::int64_t kTable = 0;
    static constexpr std::int64_t kGrid = 1;
    static constexpr std::string_view kKeySuffix = "MediaContentLayout";

    /// The key of the layout of the source whose theme prefix is `themePrefix`: the prefix in
    /// lower case followed by "MediaContentLayout" ("itunesMediaContentLayout").
    static std::string defaultsKey(std::string_view themePrefix);
};
