#pragma once
// The one error type inside the driver: a SQLSTATE and the text the
// application will read. The ODBC entry points turn it into a diagnostic record.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace carrelo::accessdriver {

class DriverError : public std::runtime_error {
public:
    DriverError(std::string sqlState, const std::string& message)
        : std::runtime_error(message), sqlState_(std::move(sqlState)) {}
    const std::string& sqlState() const { return sqlState_; }

private:
    std::string sqlState_;
};

// SQLSTATEs this driver reports.
namespace state {
inline constexpr const char* kGeneral = "HY000";
inline constexpr const char* kMemory = "HY001";
inline constexpr const char* kSyntax = "42000";
inline constexpr const char* kNoTable = "42S02";
inline constexpr const char* kNoColumn = "42S22";
inline constexpr const char* kPassword = "28000";
inline constexpr const char* kTruncated = "01004";
}  // namespace state

// The errors and warnings the ODBC entry points raise, each written once so
// that the same fault reads the same wherever it is found. A warning is a
// DriverError too, handed to Handle::addDiagnostic instead of thrown.
namespace error {
// Failures reported where building a text could itself fail (out of memory,
// or outside any handler): kept as constants.
struct Fixed {
    const char* sqlState;
    const char* message;
};
inline constexpr Fixed kMemory{state::kMemory, "Memory allocation error."};
inline constexpr Fixed kUnexpected{state::kGeneral, "Unexpected error in the driver."};
inline constexpr Fixed kFreedWhileConnected{"HY010",
                                            "Function sequence error: disconnect before freeing the connection."};

inline DriverError connectionOpen() { return {"08002", "The connection is already open."}; }
inline DriverError connectionNotOpen() { return {"08003", "The connection is not open."}; }
// `what` completes "Function sequence error: ...".
inline DriverError functionSequence(std::string_view what) {
    return {"HY010", "Function sequence error: " + std::string(what) + "."};
}
inline DriverError notPrepared() { return functionSequence("no statement was prepared or executed"); }
// `what` completes "Invalid cursor state: ...".
inline DriverError cursorState(std::string_view what) {
    return {"24000", "Invalid cursor state: " + std::string(what) + "."};
}
inline DriverError resultStillOpen() { return cursorState("close the open result first"); }

inline DriverError descriptorIndex(std::int64_t number) {
    return {"07009", "Invalid descriptor index " + std::to_string(number) + "."};
}
inline DriverError bookmarkIndex() { return {"07009", "Invalid descriptor index 0: bookmarks are not supported."}; }
inline DriverError descriptorField(std::int64_t field) {
    return {"HY091", "Invalid descriptor field identifier " + std::to_string(field) + "."};
}
inline DriverError nullPointer() { return {"HY009", "Invalid use of null pointer."}; }
inline DriverError bufferLength() { return {"HY090", "Invalid string or buffer length."}; }
inline DriverError bufferType(std::int64_t cType) {
    return {"HY003", "Invalid application buffer type " + std::to_string(cType) + "."};
}
inline DriverError attribute() { return {"HY092", "Invalid attribute/option identifier."}; }
inline DriverError attribute(std::int64_t identifier) {
    return {"HY092", "Invalid attribute/option identifier " + std::to_string(identifier) + "."};
}
inline DriverError attributeValue(std::string_view what) {
    return {"HY024", "Invalid attribute value for " + std::string(what) + "."};
}
inline DriverError infoType(std::int64_t type) {
    return {"HY096", "Information type out of range: " + std::to_string(type) + "."};
}
inline DriverError driverCompletion() { return {"HY110", "Invalid driver completion."}; }
// `what`, when given, follows "Fetch type out of range: ".
inline DriverError fetchType(std::string_view what = {}) {
    return {"HY106", what.empty() ? std::string("Fetch type out of range.")
                                  : "Fetch type out of range: " + std::string(what) + "."};
}
// `what`, when given, follows "Optional feature not implemented: ".
inline DriverError notImplemented(std::string_view what = {}) {
    return {"HYC00", what.empty() ? std::string("Optional feature not implemented.")
                                  : "Optional feature not implemented: " + std::string(what) + "."};
}

// The database's tables and columns.
inline DriverError noTable(const std::string& table) {
    return {state::kNoTable, "The table '" + table + "' does not exist."};
}
inline DriverError noColumn(const std::string& column, const std::string& table) {
    return {state::kNoColumn, "The column '" + column + "' does not exist in the table '" + table + "'."};
}
inline DriverError tableChanged(const std::string& table) {
    return {state::kGeneral, "The table '" + table + "' changed."};
}

// Values that cannot reach the application's C type.
inline DriverError restrictedType() {
    return {"07006",
            "Restricted data type attribute violation: the value cannot be converted to the requested C type."};
}
inline DriverError indicatorRequired() { return {"22002", "Indicator variable required but not supplied."}; }
inline DriverError numericRange() { return {"22003", "Numeric value out of range."}; }
inline DriverError dateOverflow() {
    return {"22008", "Datetime field overflow: the date is outside the years 100 to 9999."};
}
inline DriverError notANumber(std::string_view text) {
    return {"22018", "Invalid character value for cast: '" + std::string(text.substr(0, 60)) + "' is not a number."};
}
inline DriverError notADate() { return {"22018", "Invalid character value for cast: not a date."}; }

// Warnings.
inline DriverError stringTruncated() { return {state::kTruncated, "String data, right truncated."}; }
inline DriverError fractionalTruncation() { return {"01S07", "Fractional truncation."}; }
inline DriverError optionChanged(std::string_view what) {
    return {"01S02", "Option value changed: " + std::string(what) + "."};
}
}  // namespace error

}  // namespace carrelo::accessdriver
