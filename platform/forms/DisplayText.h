#pragma once

#include <QString>
#include <string>
#include <string_view>

// Pure text rules of the application object, kept apart from any widget so
// they are tested on their own.

/// The application title for an executable file name (no directory): the part
/// before the first ".", with every letter after the first in lower case.
/// "VALUECHART.EXE" gives "Valuechart"; "valuechart" stays "valuechart".
QString TitleFromFileName(const QString& fileName);

/// `message` with a full stop appended when its last byte, read unsigned,
/// sorts after '.' (byte 46). An empty message stays empty.
std::string WithFullStop(std::string_view message);

/// Texts longer than 1,000 bytes shortened to their first 800 and last 100
/// bytes with " ... " between, so that a message box stays a usable size;
/// shorter texts unchanged. Every byte, NUL included, is kept as it is.
std::string ShortenForDisplay(std::string_view text);

/// The text an error box shows for `message`: the full stop rule, then the
/// shortening, each byte becoming one Latin-1 character (no decoding).
QString ErrorBoxText(std::string_view message);
