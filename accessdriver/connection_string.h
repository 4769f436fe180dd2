#pragma once
// The attributes of an ODBC connection string: "KEY=value;" pairs whose values
// may be braced ("{...}", a "}" inside written as "}}"). Keys are matched
// without regard to case. The string holds the password, so no error text
// ever quotes it: errors name the attribute only.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace carrelo::accessdriver {

class ConnectionAttributes {
public:
    // Throws DriverError (HY000) for a malformed string.
    static ConnectionAttributes parse(std::string_view text);

    // The first value given for `key` (any letter case), if any.
    std::optional<std::string> get(std::string_view key) const;

private:
    std::map<std::string, std::string> values_;  // upper-case key -> value
};

}  // namespace carrelo::accessdriver
