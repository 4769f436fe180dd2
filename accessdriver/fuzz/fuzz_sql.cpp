// libFuzzer target: the SQL parser and the connection-string parser, which
// read whatever text an application sends.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "accessdriver/connection_string.h"
#include "accessdriver/driver_error.h"
#include "accessdriver/sql_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    using carrelo::accessdriver::DriverError;
    try {
        carrelo::accessdriver::SelectStatement s = carrelo::accessdriver::parseSelect(text);
        if (s.table.name.empty()) __builtin_trap();  // a parsed statement always names its table
    } catch (const DriverError& e) {
        if (e.sqlState() != "42000") __builtin_trap();
    }
    try {
        carrelo::accessdriver::ConnectionAttributes::parse(text).get("DBQ");
    } catch (const DriverError&) {
    }
    return 0;
}
