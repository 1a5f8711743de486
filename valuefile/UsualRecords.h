#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

/// What ConvertUsualRecords did: records stored and bytes used.
struct ConvertedRecords {
    std::size_t records = 0;
    std::size_t bytes = 0;
};

/// The most digits a usual record holds, leading zeros included.
inline constexpr std::size_t UsualRecordDigits = 16;

/// Converts the usual records at the start of `bytes` into `out`, at most
/// `room` of them, and tells how many it stored and the bytes up to and
/// including the last one's LF. `bytes` must start at the first byte of a
/// record other than the file's first (past the blanks before it), and have
/// UsualRecordDigits readable bytes before it, as TextFile::Buffered() has.
///
/// A usual record is a decimal or a hexadecimal one: blanks before it
/// (skipped, as before every later record), an optional "+" or "-", then 1 to
/// UsualRecordDigits digits whose value fits in 32 bits, or a "$", "x" or "0x"
/// (either case) and 1 to UsualRecordDigits hexadecimal digits of which at
/// most eight follow the leading zeros, and an LF or a CR LF. Where the
/// processor has 512-bit vectors, the bytes are read in fixed windows of 64,
/// each with the ones beside it, which list where the records of a run of one
/// notation begin and end; the listed records are then converted four at a
/// time. Elsewhere the records are read 64 bytes at a time from the first on,
/// their line ends found together, and a record that does not end within the
/// 64 bytes looked at is left. Either way no record waits for the one before
/// it. Stops before the first record of any other kind: the reader's general
/// path (TextFile::ReadLine and TryStrToInt) takes that one, and this gives
/// the same values as that path for every record it stores. The records that
/// end in the last 128 bytes of `bytes` may be left to the general path: the
/// looks at the others read nothing past its end.
ConvertedRecords ConvertUsualRecords(std::string_view bytes, std::int32_t* out,
                                     std::size_t room) noexcept;
