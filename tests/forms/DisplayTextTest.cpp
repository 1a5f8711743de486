/*
 * Feeds fixed strings to the functions that prepare text for display: a title made from a file
 * name, a closing full stop, and the shortening of long text. ErrorBoxText combines the last two,
 * so its tests cover the order of the steps and the conversion to QString. Bytes above 0x7F appear
 * throughout, because signed characters or UTF-8 decoding would alter the results there.
 */
#include "platform/forms/DisplayText.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(DisplayText, TitleFromExecutableName) {
    // "MY.App.bin" is cut at its first dot to "MY", then everything after the first character is
    // lowered, giving "My".
    const struct {
        const char* name;
        const char* fileName;
        const char* title;
    } rows[] = {
        {"LowerCaseStaysAsItIs", "valuechart", "valuechart"},
        {"ExtensionDroppedRestLowered", "VALUECHART.EXE", "Valuechart"},
        {"FirstLetterKeepsItsCase", "ValueChart", "Valuechart"},
        {"OnlyThePartBeforeTheFirstDot", "MY.App.bin", "My"},
        {"FirstCharacterIsNoLetter", "2CHARTS", "2charts"},
        {"NothingBeforeTheDot", ".hidden", ""},
        {"NonAsciiLetters", "\xC3\x84PFEL", "\xC3\x84pfel"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TitleFromFileName(QString::fromUtf8(row.fileName)), QString::fromUtf8(row.title));
    }
}

// The comparison is on unsigned bytes: '-' is 45 and stays bare, '/' is 47 and gets the full stop
// after 46. 0xE9 counts as 233; as a signed char it would be negative and get none.
TEST(DisplayText, FullStopOnlyAfterBytesThatSortAfterIt) {
    using namespace std::string_literals;
    const struct {
        const char* name;
        std::string message;
        std::string shown;
    } rows[] = {
        {"Letter", "x", "x."},
        {"ClosingQuote", "'1.2' is not a valid integer value",
         "'1.2' is not a valid integer value."},
        {"FullStopItself", "1.", "1."},
        {"ByteJustBelow", "a-", "a-"},
        {"ByteJustAbove", "a/", "a/."},
        {"Empty", "", ""},
        {"ControlByteLast", "a\n", "a\n"},
        {"Latin1LetterLast", "caf\xE9", "caf\xE9."},
        {"HighestByteLast", "\xFF", "\xFF."},
        {"NulInsideKept", "a\0b"s, "a\0b."s},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(WithFullStop(row.message), row.shown);
    }
}

TEST(DisplayText, LongTextsShowHeadAndTail) {
    // Distinct bytes at every place make a head or tail cut one byte off
    // show up as a mismatch.
    const auto pattern = [](std::size_t size) {
        std::string text(size, '\0');
        for (std::size_t i = 0; i < size; ++i) {
            // 7 and 251 share no factor, so the bytes repeat only after 251 places and neighbours
            // always differ.
            text[i] = static_cast<char>(i * 7 % 251);
        }
        return text;
    };
    const std::string atLimit = pattern(1000);
    EXPECT_EQ(ShortenForDisplay(atLimit), atLimit);
    EXPECT_EQ(ShortenForDisplay(""), "");

    // 1,001 is the first size over the limit: 800 bytes, the 5 of the separator and the last 100
    // make 905.
    for (const std::size_t size : {std::size_t{1001}, std::size_t{3'000'000}}) {
        SCOPED_TRACE(size);
        const std::string text = pattern(size);
        EXPECT_EQ(ShortenForDisplay(text), text.substr(0, 800) + " ... " + text.substr(size - 100));
    }
}

TEST(DisplayText, ErrorBoxTextKeepsEveryByteAsOneLatin1Character) {
    using namespace std::string_literals;
    // The suffix keeps the bytes after the NUL, and 0x80, 0xE9 and 0xFF here are not valid UTF-8,
    // so decoding it as such would lose them.
    const std::string message = "'\0\x01\x80\xE9\xFF' is not a valid integer value"s;
    const QString shown = ErrorBoxText(message);
    // Fatal on a mismatch, since the loop below indexes by the message's size.
    ASSERT_EQ(shown.size(), static_cast<qsizetype>(message.size() + 1));
    for (std::size_t i = 0; i < message.size(); ++i) {
        EXPECT_EQ(shown[static_cast<qsizetype>(i)].unicode(),
                  static_cast<unsigned char>(message[i]))
            << "at " << i;
    }
    EXPECT_EQ(shown.back(), QLatin1Char('.'));
}

TEST(DisplayText, ErrorBoxTextAddsTheFullStopBeforeShortening) {
    // 1,000 bytes plus the full stop is one too many: the tail then ends in it.
    const std::string message = std::string(999, 'a') + "z";
    const QString shown = ErrorBoxText(message);
    // Shortening first would have left the 1,000 bytes whole and then added the full stop. The
    // tail of 100 is 98 letters, the z and the full stop.
    EXPECT_EQ(shown,
              QString(800, QLatin1Char('a')) + " ... " + QString(98, QLatin1Char('a')) + "z.");
}

} // namespace
