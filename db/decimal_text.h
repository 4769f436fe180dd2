#pragma once
// Exact decimals as the source driver writes them ("-12.3400"), in
// ten-thousandths: the way a currency amount reaches the program without
// passing through a double.
#include <cstdint>
#include <optional>
#include <string_view>

namespace carrelo {

// Blanks around, an optional sign, digits with at most one "." or ","
// between them; digits past the fourth decimal are rounded half to even.
// Empty when the text is no such number or its amount does not fit 64 bits.
std::optional<std::int64_t> tenThousandthsOf(std::string_view text);

}  // namespace carrelo
