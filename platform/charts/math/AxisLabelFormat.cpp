/*
 * Turns a number into label text by a pattern of '#', '0', ',' and '.' with literal text around
 * it, using the locale's sign, separator and decimal point. The pattern is parsed first, since its
 * decimal placeholders set the precision at which the value is rounded; zeros are then trimmed or
 * padded on that decimal text, and the sign and separators go in last. The resolution comes from
 * the same parse, so it matches the last decimal a label can show.
 */
#include "platform/charts/math/AxisLabelFormat.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

namespace {

bool IsPlaceholder(QChar c) {
    return c == u'#' || c == u'0' || c == u',' || c == u'.';
}

// The pattern taken apart once, so the formatting below reads as rules.
struct Pattern {
    QString Prefix;
    QString Suffix;
    int MinIntegerDigits = 0; // '0's before the point
    int GroupSize = 0;        // 0: no grouping
    int MinDecimals = 0;      // '0's after the point
    int MaxDecimals = 0;      // all digit placeholders after the point
};

// Text without any placeholder becomes all prefix, so the value follows it, rounded to a whole
// number. Other characters between the first and last placeholder are dropped.
Pattern Parse(const QString& text) {
    Pattern pattern;
    qsizetype begin = 0;
    while (begin < text.size() && !IsPlaceholder(text[begin])) {
        ++begin;
    }
    qsizetype end = text.size();
    while (end > begin && !IsPlaceholder(text[end - 1])) {
        --end;
    }
    pattern.Prefix = text.left(begin);
    pattern.Suffix = text.mid(end);

    bool inFraction = false;
    bool grouped = false;
    int digitsSinceComma = 0;
    for (qsizetype i = begin; i < end; ++i) {
        const QChar c = text[i];
        if (c == u'.') {
            inFraction = true;
        } else if (c == u',') {
            // Each comma restarts the count, so the last one sets the group size: "#,##0" gives 3.
            // Commas after the point are ignored.
            if (!inFraction) {
                grouped = true;
                digitsSinceComma = 0;
            }
        } else if (c == u'0' || c == u'#') {
            if (inFraction) {
                ++pattern.MaxDecimals;
                pattern.MinDecimals += c == u'0' ? 1 : 0;
            } else {
                ++digitsSinceComma;
                pattern.MinIntegerDigits += c == u'0' ? 1 : 0;
            }
        }
    }
    // A comma with no integer digit after it, as in "0,.0", leaves grouping off and the size at 0.
    if (grouped && digitsSinceComma > 0) {
        pattern.GroupSize = digitsSinceComma;
    }
    return pattern;
}

} // namespace

QString FormatAxisValue(double value, const QString& patternText, const QLocale& locale) {
    if (!std::isfinite(value)) {
        return locale.toString(value);
    }
    const Pattern pattern = Parse(patternText);

    // to_chars rounds the exact binary value correctly, which no scaling by
    // powers of ten would; 309 integer digits, the point and the decimals fit.
    std::array<char, 400> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, pattern.MaxDecimals);
    std::string_view digits(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
    const bool negative = !digits.empty() && digits.front() == '-';
    if (negative) {
        digits.remove_prefix(1);
    }
    // With no decimals asked for there is no point; substr then takes the whole text as the
    // integer part.
    const std::size_t point = digits.find('.');
    std::string_view integer = digits.substr(0, point);
    std::string_view fraction =
        point == std::string_view::npos ? std::string_view{} : digits.substr(point + 1);

    // Decimals beyond the '0' placeholders show only when needed: under "0.0##", 1.25 arrives as
    // "1.250" and becomes "1.25", while 2 keeps "2.0".
    while (fraction.size() > static_cast<std::size_t>(pattern.MinDecimals) &&
           fraction.back() == '0') {
        fraction.remove_suffix(1);
    }
    // The lone zero before the point goes too, so "#.##" shows 0.5 as ".5"; a '0' placeholder puts
    // it back below.
    while (!integer.empty() && integer.front() == '0') {
        integer.remove_prefix(1);
    }
    // Judged after rounding, so -0.4 under "0" reads "0" and not "-0".
    const bool isZero =
        integer.empty() && fraction.find_first_not_of('0') == std::string_view::npos;

    QString integerText =
        QString::fromLatin1(integer.data(), static_cast<qsizetype>(integer.size()));
    const qsizetype minDigits = pattern.MinIntegerDigits;
    if (integerText.size() < minDigits) {
        integerText.prepend(QString(minDigits - integerText.size(), u'0'));
    }
    // A pattern of '#'s alone still has to show something for zero.
    if (integerText.isEmpty() && fraction.empty()) {
        integerText = QStringLiteral("0");
    }

    QString text = pattern.Prefix;
    if (negative && !isZero) {
        text += locale.negativeSign();
    }
    if (pattern.GroupSize > 0) {
        const QString separator = locale.groupSeparator();
        const qsizetype size = integerText.size();
        for (qsizetype i = 0; i < size; ++i) {
            // Counts the digits still to come, so groups align at the right: "1234" in threes
            // breaks at i = 1, with 3 left. The first digit never gets a separator before it.
            if (i > 0 && (size - i) % pattern.GroupSize == 0) {
                text += separator;
            }
            text += integerText[i];
        }
    } else {
        text += integerText;
    }
    if (!fraction.empty()) {
        text += locale.decimalPoint();
        text += QString::fromLatin1(fraction.data(), static_cast<qsizetype>(fraction.size()));
    }
    text += pattern.Suffix;
    return text;
}

// The step of the last decimal the pattern can show: 0.01 for "0.0#", and 1 when it has no
// decimals.
double AxisValueResolution(const QString& pattern) {
    // Dividing gives the double nearest 10^-n, as the tick ladder's steps are.
    return 1 / std::pow(10.0, Parse(pattern).MaxDecimals);
}
