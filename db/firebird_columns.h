#pragma once
// Private to the target adapter: the columns of a fetched row read as the
// Field values of db/field.h, and dates as Firebird counts them.
#include <ibase.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "db/field.h"

namespace carrelo {

// A day count of the program (days since 30 December 1899) as a Firebird
// date (days since 17 November 1858).
ISC_DATE firebirdDate(std::int32_t dayCount);

// The index of the column whose alias is `name` (ASCII letters compared
// without case), or -1.
int findColumn(const XSQLDA& columns, std::string_view name);

// One column of the row held in its XSQLVAR buffers; without a row every
// column reads as NULL of its kind. A blob column reads as `blobText`. A type
// the program cannot read is an error naming `context` and `columnName`.
Field decodeColumn(const XSQLVAR& column, bool hasRow, std::string_view blobText,
                   const std::string& context, std::string_view columnName);

}  // namespace carrelo
