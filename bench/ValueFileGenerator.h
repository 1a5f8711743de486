#pragma once

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>

/// Writes value files for benchmarks: a random walk around 11000, one whole
/// number per line, like a price series in hundredths of a cent.
class ValueFileGenerator {
public:
    enum class LineEnd { Lf, CrLf };

    /// Writes `records` values to `path`, replacing the file, each line ended by
    /// `lineEnd`. The same seed gives the same file. Returns the file's size in
    /// bytes; throws std::runtime_error when the file cannot be written.
    static std::uintmax_t Write(const std::filesystem::path& path, std::size_t records,
                                LineEnd lineEnd, std::uint32_t seed = 1) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> step(-7, 7);
        const std::string_view ending = lineEnd == LineEnd::CrLf ? "\r\n" : "\n";
        constexpr std::size_t chunkSize = std::size_t{1} << 20U;
        std::string chunk;
        chunk.reserve(chunkSize + 32);
        constexpr int lowest = 9000;
        constexpr int highest = 13000;
        int value = 11000;
        for (std::size_t i = 0; i < records; ++i) {
            value += step(random);
            // Reflect at the edges so that the walk stays around its start.
            if (value < lowest) {
                value = 2 * lowest - value;
            } else if (value > highest) {
                value = 2 * highest - value;
            }
            std::array<char, 16> digits{};
            char* const end =
                std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
            chunk.append(digits.data(), end);
            chunk.append(ending);
            if (chunk.size() >= chunkSize) {
                out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
                chunk.clear();
            }
        }
        out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        if (!out.flush()) {
            throw std::runtime_error("cannot write " + path.string());
        }
        out.close();
        return std::filesystem::file_size(path);
    }
};
