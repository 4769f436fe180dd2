// The exact decimals in which the driver hands over currency amounts.
#include "db/decimal_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

namespace carrelo {
namespace {

TEST(TenThousandthsOf, ReadsExactDecimalsAndRoundsPastTheFourthHalfToEven) {
    constexpr auto highest = std::numeric_limits<std::int64_t>::max();
    constexpr auto lowest = std::numeric_limits<std::int64_t>::min();
    struct Case {
        const char* text;
        std::optional<std::int64_t> tenThousandths;
    };
    const Case cases[] = {
        {"1234.5678", 12345678},
        {"-12.3400", -123400},
        {"0", 0},
        {"-0", 0},
        {"+7", 70000},
        {"12", 120000},
        {"12.", 120000},
        {".5", 5000},
        {"0,1", 1000},  // the decimal comma too
        {"  42.5  ", 425000},
        {"0.0001", 1},
        {"-0.0001", -1},
        // Past the fourth decimal: half to even, anything after the five decides.
        {"12.34565", 123456},
        {"12.34575", 123458},
        {"12.345650", 123456},
        {"12.345651", 123457},
        {"-12.34575", -123458},
        {"0.00004", 0},
        {"0.00006", 1},
        // The ends of the currency range, and one past each.
        {"922337203685477.5807", highest},
        {"-922337203685477.5808", lowest},
        {"922337203685477.5808", std::nullopt},
        {"-922337203685477.5809", std::nullopt},
        {"922337203685477.58075", std::nullopt},  // rounds up past the end
        {"-922337203685477.58085", lowest},  // a tie, to the even last digit
        {"-922337203685477.58086", std::nullopt},
        {"99999999999999999999", std::nullopt},
        // No number.
        {"", std::nullopt},
        {" ", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1,2.3", std::nullopt},
        {"12a", std::nullopt},
        {"1e5", std::nullopt},
        {"R$ 12", std::nullopt},
        {"--1", std::nullopt},
        {"1 2", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(tenThousandthsOf(c.text), c.tenThousandths) << '"' << c.text << '"';
}

}  // namespace
}  // namespace carrelo
