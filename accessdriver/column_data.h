#pragma once
// One column of a result held in memory, compactly: numbers in one vector,
// texts back to back in one buffer with their end offsets, NULLs as bits.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace carrelo::accessdriver {

// The Access column types, as the driver reports them.
enum class JetType {
    YesNo,        // SQL_BIT
    Byte,         // SQL_TINYINT (unsigned)
    Integer,      // SQL_SMALLINT
    LongInteger,  // SQL_INTEGER
    Currency,     // SQL_NUMERIC(19,4), held as ten-thousandths
    Single,       // SQL_REAL
    Double,       // SQL_DOUBLE
    DateTime,     // SQL_TYPE_TIMESTAMP, held as Access's day count
    Text,         // SQL_VARCHAR(n)
    Memo,         // SQL_LONGVARCHAR
    Binary,       // SQL_VARBINARY(n)
    OleObject,    // SQL_LONGVARBINARY
    Guid,         // SQL_GUID, held as its text
    Decimal,      // SQL_NUMERIC(p,s), held as its text
};

enum class Storage { Integer, Real, Bytes };

Storage storageOf(JetType type);

class ColumnData {
public:
    explicit ColumnData(JetType type) : type_(type), storage_(storageOf(type)) {}

    JetType type() const { return type_; }
    Storage storage() const { return storage_; }
    std::size_t size() const { return nulls_.size(); }

    void reserve(std::size_t rows);
    // Empty again, keeping the memory for the next values.
    void clear();
    void appendNull();
    void appendInteger(std::int64_t value);
    void appendReal(double value);
    // Bytes are appended to the value being built; call endBytes once per row.
    std::string& bytesBuffer() { return bytes_; }
    void endBytes();

    bool isNull(std::size_t row) const { return nulls_[row]; }
    std::int64_t integer(std::size_t row) const { return integers_[row]; }
    double real(std::size_t row) const { return reals_[row]; }
    std::string_view bytes(std::size_t row) const {
        const std::size_t begin = row == 0 ? 0 : ends_[row - 1];
        return std::string_view(bytes_).substr(begin, ends_[row] - begin);
    }

private:
    JetType type_;
    Storage storage_;
    std::vector<bool> nulls_;
    std::vector<std::int64_t> integers_;
    std::vector<double> reals_;
    std::string bytes_;
    std::vector<std::size_t> ends_;  // where each row's bytes end in bytes_
};

}  // namespace carrelo::accessdriver
