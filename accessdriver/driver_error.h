#pragma once
// The one error type inside the driver: a SQLSTATE and the text the
// application will read. The ODBC entry points turn it into a diagnostic record.
#include <stdexcept>
#include <string>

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

}  // namespace carrelo::accessdriver
