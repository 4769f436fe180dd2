/*
 * Maps each Access type to one of three storage forms and fills a ColumnData one row at a time.
 * Every append adds one null flag and one entry to the vector of the column's storage, so row r
 * sits at index r in each. Callers must use the append that matches storage(). Byte values are
 * first written into the shared buffer and then sealed by endBytes, which records where that row
 * ends.
 */
#include "accessdriver/column_data.h"

namespace carrelo::accessdriver {

Storage storageOf(JetType type) {
    switch (type) {
        case JetType::YesNo:
        case JetType::Byte:
        case JetType::Integer:
        case JetType::LongInteger:
        case JetType::Currency:
            return Storage::Integer;
        case JetType::Single:
        case JetType::Double:
        case JetType::DateTime:
            return Storage::Real;
        default:
            return Storage::Bytes;
    }
}

void ColumnData::reserve(std::size_t rows) {
    nulls_.reserve(rows);
    switch (storage_) {
        case Storage::Integer: integers_.reserve(rows); break;
        case Storage::Real: reals_.reserve(rows); break;
        case Storage::Bytes: ends_.reserve(rows); break;
    }
}

void ColumnData::clear() {
    nulls_.clear();
    integers_.clear();
    reals_.clear();
    bytes_.clear();
    ends_.clear();
}

void ColumnData::appendNull() {
    nulls_.push_back(true);
    switch (storage_) {
        case Storage::Integer: integers_.push_back(0); break;
        case Storage::Real: reals_.push_back(0); break;
        // A NULL byte row records the same end as the row before it, so bytes(row) later yields an
        // empty view for it.
        case Storage::Bytes: ends_.push_back(bytes_.size()); break;
    }
}

void ColumnData::appendInteger(std::int64_t value) {
    nulls_.push_back(false);
    integers_.push_back(value);
}

void ColumnData::appendReal(double value) {
    nulls_.push_back(false);
    reals_.push_back(value);
}

void ColumnData::endBytes() {
    nulls_.push_back(false);
    ends_.push_back(bytes_.size());
}

}  // namespace carrelo::accessdriver
