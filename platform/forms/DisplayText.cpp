#include "platform/forms/DisplayText.h"

#include <cstddef>

namespace {

// Beyond this a box would grow to the screen's size and its layout would
// take seconds; the head shows where the text starts, the tail how it ends.
constexpr std::size_t longestShown = 1000;
constexpr std::size_t headShown = 800;
constexpr std::size_t tailShown = 100;
constexpr std::string_view gap = " ... ";

} // namespace

QString TitleFromFileName(const QString& fileName) {
    const QString stem = fileName.section(QLatin1Char('.'), 0, 0);
    return stem.left(1) + stem.mid(1).toLower();
}

std::string WithFullStop(std::string_view message) {
    std::string text(message);
    // Compared unsigned, so that Latin-1 letters (0x80 and up) count as
    // sorting after the full stop too.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') {
        text += '.';
    }
    return text;
}

std::string ShortenForDisplay(std::string_view text) {
    if (text.size() <= longestShown) {
        return std::string(text);
    }
    std::string shown;
    shown.reserve(headShown + gap.size() + tailShown);
    shown.append(text.substr(0, headShown));
    shown.append(gap);
    shown.append(text.substr(text.size() - tailShown));
    return shown;
}

QString ErrorBoxText(std::string_view message) {
    std::string shown;
    if (message.size() <= longestShown) {
        shown = ShortenForDisplay(WithFullStop(message));
    } else {
        // A message quoting a record of gigabytes is not copied whole: only
        // the head and the tail it shows are, the tail with its full stop.
        const std::string tail = WithFullStop(message.substr(message.size() - tailShown));
        shown.append(message.substr(0, headShown))
            .append(gap)
            .append(std::string_view(tail).substr(tail.size() - tailShown));
    }
    // With the length given, a NUL byte is a character like any other.
    return QString::fromLatin1(shown.data(), static_cast<qsizetype>(shown.size()));
}
