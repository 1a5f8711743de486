#pragma once

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

/// Writes value files for benchmarks: one whole number per line, of the kinds
/// value files come in. The first and plainest is a random walk around 11000,
/// like a price series in hundredths of a cent.
class ValueFileGenerator {
public:
    enum class LineEnd { Lf, CrLf };
    enum class Values {
        PositiveWalk,    // 9000 to 13000
        SignedWalk,      // -5000 to 5000
        NegativeWalk,    // -13000 to -9000
        Noise,           // uniform over the whole int32 range
        NineOrTenDigits, // uniform from 100000000 to 2147483647
    };
    enum class Notation { Decimal, DollarHex };

    struct Kind {
        const char* name; // short, for labels: "noise"
        Values values;
        LineEnd lineEnd = LineEnd::Lf;
        std::size_t leadingSpaces = 0; // before every line but the first
        Notation notation = Notation::Decimal;
    };

    /// The kinds a reader has to meet: the walk of either sign, noise, long
    /// numbers, CR LF, lines led by blanks, and hexadecimal.
    static std::vector<Kind> ReaderKinds() {
        return {
            {"walk", Values::PositiveWalk},
            {"walk-crlf", Values::PositiveWalk, LineEnd::CrLf},
            {"signed", Values::SignedWalk},
            {"negative", Values::NegativeWalk},
            {"noise", Values::Noise},
            {"9-10-digit", Values::NineOrTenDigits},
            {"signed-crlf", Values::SignedWalk, LineEnd::CrLf},
            {"space-led", Values::PositiveWalk, LineEnd::Lf, 2},
            {"hex-noise", Values::Noise, LineEnd::Lf, 0, Notation::DollarHex},
        };
    }

    /// Writes `records` values of the walk around 11000 to `path`, replacing
    /// the file, each line ended by `lineEnd`; as Write of a Kind.
    static std::uintmax_t Write(const std::filesystem::path& path, std::size_t records,
                                LineEnd lineEnd, std::uint32_t seed = 1) {
        return Write(path, records, Kind{"walk", Values::PositiveWalk, lineEnd}, seed);
    }

    /// Writes `records` values of `kind` to `path`, replacing the file. The
    /// same seed gives the same file. Returns the file's size in bytes; throws
    /// std::runtime_error when the file cannot be written.
    static std::uintmax_t Write(const std::filesystem::path& path, std::size_t records,
                                const Kind& kind, std::uint32_t seed = 1) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        ValueSource source(kind.values, seed);
        const std::string_view ending = kind.lineEnd == LineEnd::CrLf ? "\r\n" : "\n";
        const std::string lead(kind.leadingSpaces, ' ');
        constexpr std::size_t chunkSize = std::size_t{1} << 20U;
        std::string chunk;
        chunk.reserve(chunkSize + 64);
        for (std::size_t i = 0; i < records; ++i) {
            if (i > 0) {
                chunk.append(lead);
            }
            AppendValue(chunk, source.Next(), kind.notation);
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

private:
    /// The values of one kind, one after the other.
    class ValueSource {
    public:
        ValueSource(Values values, std::uint32_t seed) : values_(values), random_(seed) {
            switch (values) {
            case Values::SignedWalk:
                lowest_ = -5000;
                highest_ = 5000;
                break;
            case Values::NegativeWalk:
                lowest_ = -13000;
                highest_ = -9000;
                break;
            default:
                break;
            }
            value_ = (lowest_ + highest_) / 2;
        }

        std::int32_t Next() {
            switch (values_) {
            case Values::Noise:
                return std::uniform_int_distribution<std::int32_t>(
                    std::numeric_limits<std::int32_t>::min(),
                    std::numeric_limits<std::int32_t>::max())(random_);
            case Values::NineOrTenDigits:
                return std::uniform_int_distribution<std::int32_t>(
                    100000000, std::numeric_limits<std::int32_t>::max())(random_);
            default:
                break;
            }
            value_ += std::uniform_int_distribution<std::int32_t>(-7, 7)(random_);
            // Reflect at the edges so that the walk stays around its start.
            if (value_ < lowest_) {
                value_ = 2 * lowest_ - value_;
            } else if (value_ > highest_) {
                value_ = 2 * highest_ - value_;
            }
            return value_;
        }

    private:
        Values values_;
        std::mt19937 random_;
        std::int32_t lowest_ = 9000;
        std::int32_t highest_ = 13000;
        std::int32_t value_ = 0;
    };

    static void AppendValue(std::string& chunk, std::int32_t value, Notation notation) {
        std::array<char, 16> digits{};
        char* end = nullptr;
        if (notation == Notation::DollarHex) {
            digits[0] = '$';
            end = std::to_chars(digits.data() + 1, digits.data() + digits.size(),
                                static_cast<std::uint32_t>(value), 16)
                      .ptr;
        } else {
            end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
        }
        chunk.append(digits.data(), end);
    }
};
