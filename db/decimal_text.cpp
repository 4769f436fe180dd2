/*
 * Turns decimal text into a signed count of ten-thousandths with integers only. It trims blanks
 * and takes a sign, then keeps at most four decimals, noting the first digit it drops and whether
 * any later one is nonzero. It pads the kept digits to four decimals, decides on rounding, and
 * builds the value as a negative number so that the 64-bit minimum can still be reached.
 */
#include "db/decimal_text.h"

#include <algorithm>
#include <limits>
#include <string>

namespace carrelo {

std::optional<std::int64_t> tenThousandthsOf(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::string digits;
    // -1 means no separator seen yet; afterwards it counts the decimals kept, at most 4.
    int decimals = -1;
    bool roundUp = false, sticky = false;
    int firstDropped = -1;
    for (char c : text) {
        if (c == '.' || c == ',') {
            if (decimals >= 0) return std::nullopt;
            decimals = 0;
        } else if (c >= '0' && c <= '9') {
            if (decimals >= 4) {
                if (firstDropped < 0) {
                    firstDropped = c - '0';
                } else if (c != '0') {
                    sticky = true;
                }
                continue;
            }
            digits += c;
            if (decimals >= 0) ++decimals;
        } else {
            return std::nullopt;
        }
    }
    if (digits.empty()) return std::nullopt;
    digits.append(static_cast<std::size_t>(4 - std::max(decimals, 0)), '0');
    // Ties look at the last kept digit: "1.23455" keeps 12345 with 5 dropped and odd before it, so
    // 12346; "1.23445" stays 12344.
    if (firstDropped > 5 || (firstDropped == 5 && (sticky || (digits.back() - '0') % 2 == 1)))
        roundUp = true;

    // Accumulated as a negative number, which reaches the most negative amount too.
    std::int64_t value = 0;
    constexpr auto lowest = std::numeric_limits<std::int64_t>::min();
    for (char c : digits) {
        const int digit = c - '0';
        // Division truncates toward zero, which for this negative bound is its ceiling, so the
        // test fails exactly when value*10 - digit would fall below the minimum.
        if (value < (lowest + digit) / 10) return std::nullopt;
        value = value * 10 - digit;
    }
    if (roundUp) {
        if (value == lowest) return std::nullopt;
        --value;
    }
    if (!negative) {
        // The minimum's magnitude has no positive counterpart, so only a negative text may reach
        // it.
        if (value == lowest) return std::nullopt;
        value = -value;
    }
    return value;
}

}  // namespace carrelo
