#pragma once

// How the worker words a picture refused for its size, so that the program can tell it in the
// user's language: "W x H, side N" (wider or taller than N pixels) or "W x H, area N" (more than
// N pixels in all). Shared by the worker and the program.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace worker {

enum class SizeLimit { Side, Area };

inline std::string tooLargeWords(std::uint64_t width, std::uint64_t height, SizeLimit limit,
                                 std::uint64_t most) {
    return std::to_string(width) + " x " + std::to_string(height) +
           (limit == SizeLimit::Side ? ", side " : ", area ") + std::to_string(most);
}

struct TooLarge {
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    SizeLimit limit = SizeLimit::Side;
    std::uint64_t most = 0;
};

// The parts of words made by tooLargeWords; nothing for any other words.
inline std::optional<TooLarge> readTooLargeWords(const std::string& words) {
    TooLarge read;
    char kind[5] = {};
    unsigned long long width = 0;
    unsigned long long height = 0;
    unsigned long long most = 0;
    int used = 0;
    if (std::sscanf(words.c_str(), "%llu x %llu, %4[a-z] %llu%n", &width, &height, kind, &most,
                    &used) != 4 ||
        std::size_t(used) != words.size())
        return std::nullopt;
    const std::string named(kind);
    if (named != "side" && named != "area")
        return std::nullopt;
    read.width = width;
    read.height = height;
    read.limit = named == "side" ? SizeLimit::Side : SizeLimit::Area;
    read.most = most;
    return read;
}

} // namespace worker
