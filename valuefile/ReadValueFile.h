#pragma once

#include "platform/rtl/EConvertError.h"
#include "platform/rtl/EInOutError.h"

#include <cstddef>
#include <cstdint>
#include <vector>

/// Reads the value file "output.csv" of the current working directory into the
/// value list: one signed 32-bit integer per record, in file order.
///
/// The file is read as bytes, by the line, blank and end-of-data rules of
/// TextFile (platform/rtl/TextFile.h). The first record begins at the first
/// byte of the file, whatever that byte is, and counts even when it is empty:
/// an empty file holds one empty record. Every later record begins at the first
/// non-blank byte after the previous record's LF, so empty lines and the
/// leading blanks of a line are skipped; the data is exhausted when only blanks
/// are left. A record's text runs to its LF or the end of data, CRs left out,
/// and keeps any other blanks inside it or at its end.
///
/// Two passes: the first counts the N records, the list is then made with N
/// zeros, and the second converts each record by StrToInt
/// (platform/rtl/StrToInt.h) into the next entry. A file that cannot be opened
/// is no error: with no file the list is empty, and when only the second open
/// fails the N entries stay 0. If the file changed between the passes, entries
/// the second pass does not reach stay 0, and records beyond the N counted ones
/// are not looked at.
///
/// Throws EConvertError with InvalidIntegerMessage(record text) for the first
/// record that is not an integer; records after it are not read. Throws
/// EInOutError when the system fails to read or close the opened file. The
/// file is closed on every exit.
std::vector<std::int32_t> ReadValueFile();

/// The first pass alone: the number of records of output.csv by the rules
/// above, 0 when it cannot be opened. Throws EInOutError as ReadValueFile does.
std::size_t CountValueRecords();
