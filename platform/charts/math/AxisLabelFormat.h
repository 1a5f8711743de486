#pragma once

#include <QLatin1String>
#include <QLocale>
#include <QString>

/// The value format the chart pack gives an axis unless told otherwise.
inline constexpr QLatin1String DefaultAxisValuesFormat{"#,##0.###"};

/// `value` written by a pattern such as "#,##0.####":
///   ','  anywhere among the integer placeholders groups the integer part,
///        in groups as long as the run of placeholders after the last ',';
///   '0'  a digit that is always shown (leading zeros in the integer part,
///        trailing zeros in the fraction);
///   '#'  a digit shown only when it is significant;
///   '.'  the decimal point; the placeholders after it give the most
///        decimals shown, the '0's among them the fewest.
/// Any other characters before the first or after the last placeholder are
/// copied as they stand. The value is rounded to the nearest decimal with
/// that many decimals (ties to even, on the exact binary value); a value
/// with no decimals left shows no decimal point. `locale` gives the group
/// separator, the decimal point and the minus sign; digits are ASCII. A value
/// that rounds to zero never shows a minus sign. NaN and infinities are
/// written as `locale` writes them.
QString FormatAxisValue(double value, const QString& pattern, const QLocale& locale);

/// The smallest step, in data units, that labels of `pattern` can still tell
/// apart: 10 to the power of minus its most decimals (1e-4 for "#,##0.####",
/// 1 for a pattern without decimals).
double AxisValueResolution(const QString& pattern);
