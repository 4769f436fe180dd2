#include "common/regional_format.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace carrelo {

namespace {

char lowerOf(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Removes trailing zeros after the separator, and the separator itself when
// nothing follows it.
void trimFraction(std::string& text, char decimalSeparator) {
    const auto point = text.find(decimalSeparator);
    if (point == std::string::npos) return;
    auto end = text.size();
    while (end > point + 1 && text[end - 1] == '0') --end;
    if (end == point + 1) --end;
    text.resize(end);
}

// `plain` in the C form ("-12.5e3") to a long double in full precision.
std::errc readLongDouble(const std::string& plain, long double& value) {
#ifdef __MINGW32__
    // MinGW's from_chars reads a long double no more precisely than a double;
    // its strtold reads every bit. The program never changes the C locale, so
    // the decimal point is the C one.
    errno = 0;
    char* end = nullptr;
    value = std::strtold(plain.c_str(), &end);
    if (end != plain.c_str() + plain.size()) return std::errc::invalid_argument;
    return errno == ERANGE ? std::errc::result_out_of_range : std::errc();
#else
    const auto result = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (result.ec == std::errc() && result.ptr != plain.data() + plain.size()) return std::errc::invalid_argument;
    return result.ec;
#endif
}

// ---- The short date and long time formats ----

// Whether `text` begins with `lowerWord`, in either case.
bool startsWithAnyCase(std::string_view text, std::string_view lowerWord) {
    if (text.size() < lowerWord.size()) return false;
    for (std::size_t k = 0; k < lowerWord.size(); ++k) {
        if (lowerOf(text[k]) != lowerWord[k]) return false;
    }
    return true;
}

// A pattern with an AM/PM or A/P marker counts the hours 1 to 12.
bool isTwelveHour(std::string_view pattern) {
    for (std::size_t i = 0; i + 1 < pattern.size(); ++i) {
        if (lowerOf(pattern[i]) == 'a' && (lowerOf(pattern[i + 1]) == 'm' || pattern[i + 1] == '/')) return true;
    }
    return false;
}

// The AM/PM or A/P marker at the start of `rest`, in the case its first
// letter is written in; the count of pattern letters it takes, 0 when `rest`
// starts with neither.
std::size_t appendDayHalf(std::string_view rest, const DateTime& t, std::string& out) {
    const bool pm = t.hour >= 12;
    const bool upper = !rest.empty() && rest[0] == 'A';
    if (startsWithAnyCase(rest, "am/pm")) {
        out += pm ? (upper ? "PM" : "pm") : (upper ? "AM" : "am");
        return 5;
    }
    if (startsWithAnyCase(rest, "a/p")) {
        out += pm ? (upper ? "P" : "p") : (upper ? "A" : "a");
        return 3;
    }
    return 0;
}

// Text quoted with ' or " at `open`, copied without its quotes; returns where
// the pattern goes on (an unclosed quote runs to the end).
std::size_t appendQuoted(std::string_view pattern, std::size_t open, std::string& out) {
    const auto close = pattern.find(pattern[open], open + 1);
    const auto end = close == std::string_view::npos ? pattern.size() : close;
    out += pattern.substr(open + 1, end - open - 1);
    return end == pattern.size() ? end : end + 1;
}

std::string digitsOf(int value, std::size_t run) { return run >= 2 ? twoDigits(value) : std::to_string(value); }

std::string yearOf(int year, std::size_t run) {
    if (run <= 2) return twoDigits(((year % 100) + 100) % 100);
    std::string text = std::to_string(year);
    if (text.size() < 4) text.insert(0, 4 - text.size(), '0');
    return text;
}

// What the pattern tells apart while it is written.
struct PatternState {
    bool twelveHour = false;
    bool lastWasHour = false;  // an "m" right after an hour is the minute
};

// Appends what a run of one format letter (any case), `run` long, stands for;
// false when the character is no format letter.
bool appendRun(char letter, std::size_t run, const DateTime& t, const RegionalSettings& settings,
               const PatternState& state, std::string& out) {
    switch (lowerOf(letter)) {
        case 'd':
            out += digitsOf(t.day, run);
            break;
        case 'm':
            out += digitsOf(state.lastWasHour ? t.minute : t.month, run);
            break;
        case 'y':
            out += yearOf(t.year, run);
            break;
        case 'h': {
            int hour = t.hour;
            if (state.twelveHour) {
                hour %= 12;
                if (hour == 0) hour = 12;
            }
            out += digitsOf(hour, run);
            break;
        }
        case 'n':
            out += digitsOf(t.minute, run);
            break;
        case 's':
            out += digitsOf(t.second, run);
            break;
        case '/':
            out.append(run, settings.dateSeparator);
            break;
        case ':':
            out.append(run, settings.timeSeparator);
            break;
        default:
            return false;
    }
    return true;
}

// Writes `t` by one pattern (the short date or the long time format). Format
// letters in either case: d, dd; m, mm (minutes right after an hour); yy,
// yyyy; h, hh; n, nn; s, ss; am/pm, a/p; "/" and ":" are the regional
// separators; quoted text is copied.
void appendPattern(std::string_view pattern, const DateTime& t, const RegionalSettings& settings,
                   std::string& out) {
    PatternState state;
    state.twelveHour = isTwelveHour(pattern);
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (c == '\'' || c == '"') {
            i = appendQuoted(pattern, i, out);
            continue;
        }
        const char lower = lowerOf(c);
        if (lower == 'a') {
            const std::size_t taken = appendDayHalf(pattern.substr(i), t, out);
            if (taken > 0) {
                i += taken;
                continue;
            }
        }
        std::size_t run = 1;
        while (i + run < pattern.size() && lowerOf(pattern[i + run]) == lower) ++run;
        if (!appendRun(c, run, t, settings, state, out)) out += pattern.substr(i, run);
        if (lower == 'h') {
            state.lastWasHour = true;
        } else if (lower != ' ' && lower != ':') {
            state.lastWasHour = false;
        }
        i += run;
    }
}

// ---- Dates as the date converter reads them ----

struct DateNumber {
    long long value = 0;
    int digits = 0;
};

// The order of day, month and year: the first occurrence of each of the
// letters D, M and Y in the short date format.
std::string fieldOrder(const std::string& shortDateFormat) {
    std::string order;
    for (char c : shortDateFormat) {
        const char letter = lowerOf(c);
        if ((letter == 'd' || letter == 'm' || letter == 'y') && order.find(letter) == std::string::npos) {
            order += letter;
        }
    }
    return order;
}

// The numbers of a date text split by the separator, blanks skipped; nullopt
// when anything else is in it, a number is empty or there are more than three.
std::optional<std::vector<DateNumber>> dateNumbers(std::string_view text, char separator) {
    std::vector<DateNumber> numbers;
    DateNumber current;
    for (char c : text) {
        if (c == separator) {
            if (current.digits == 0) return std::nullopt;
            numbers.push_back(current);
            current = {};
            if (numbers.size() > 3) return std::nullopt;
        } else if (c == ' ') {
            continue;
        } else if (c >= '0' && c <= '9') {
            // Large enough to fail every calendar check, small enough not to overflow.
            current.value = std::min(current.value * 10 + (c - '0'), 1'000'000'000LL);
            ++current.digits;
        } else {
            return std::nullopt;
        }
    }
    if (current.digits > 0) numbers.push_back(current);
    if (numbers.empty() || numbers.size() > 3) return std::nullopt;
    return numbers;
}

// A year written with one or two digits, in the window of 100 years that
// starts 50 years before today.
long long windowedYear(long long year, const TodayFunction& today) {
    const int windowStart = today().year - 50;
    year += windowStart / 100 * 100;
    if (year < windowStart) year += 100;
    return year;
}

}  // namespace

// The general form of a number with 15 significant digits: fixed notation
// while the decimal exponent lies in -5..14, else "<mantissa>E<exponent>"
// with no "+" and no leading zeros in the exponent ("1E-6", "1,5E20").
std::string formatGeneral(double value, char decimalSeparator) {
    if (std::isnan(value)) return "Nan";
    if (std::isinf(value)) return value < 0 ? "-Inf" : "+Inf";

    // to_chars, not printf: the C locale of a program that set it (a window
    // toolkit does) must not turn the point into a comma here.
    char buffer[40];
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    const std::string scientific(buffer, written.ptr);  // "-d.ddddddddddddddde+XX"
    const bool negative = scientific[0] == '-';
    const auto e = scientific.find('e');
    std::string digits;  // the 15 significant digits
    for (std::size_t i = negative ? 1 : 0; i < e; ++i) {
        if (scientific[i] != '.') digits += scientific[i];
    }
    const int exponent = std::stoi(scientific.substr(e + 1));

    std::string text;
    if (exponent > -6 && exponent < 15) {
        if (exponent >= 0) {
            text = digits.substr(0, static_cast<std::size_t>(exponent) + 1);
            text += decimalSeparator;
            text += digits.substr(static_cast<std::size_t>(exponent) + 1);
        } else {
            text = "0";
            text += decimalSeparator;
            text += std::string(static_cast<std::size_t>(-exponent - 1), '0');
            text += digits;
        }
        trimFraction(text, decimalSeparator);
        if (text == "0") return text;  // also -0
    } else {
        text = digits.substr(0, 1);
        text += decimalSeparator;
        text += digits.substr(1);
        trimFraction(text, decimalSeparator);
        text += 'E';
        if (exponent < 0) text += '-';
        text += std::to_string(std::abs(exponent));
    }
    return negative ? "-" + text : text;
}

std::string formatCurrency(std::int64_t tenThousandths, char decimalSeparator) {
    const bool negative = tenThousandths < 0;
    // Unsigned so that the most negative amount has a magnitude too.
    std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(tenThousandths)
                                       : static_cast<std::uint64_t>(tenThousandths);
    std::string digits = std::to_string(magnitude);
    if (digits.size() < 5) digits.insert(0, 5 - digits.size(), '0');

    // At most 15 significant digits, as for every number read as text; amounts
    // that need more are rounded, ties to even.
    const auto firstSignificant = digits.find_first_not_of('0');
    if (firstSignificant != std::string::npos && digits.size() - firstSignificant > 15) {
        const std::size_t keep = firstSignificant + 15;
        const bool roundUp = [&] {
            if (digits[keep] > '5') return true;
            if (digits[keep] < '5') return false;
            if (digits.find_first_not_of('0', keep + 1) != std::string::npos) return true;
            return (digits[keep - 1] - '0') % 2 == 1;
        }();
        for (std::size_t i = keep; i < digits.size(); ++i) digits[i] = '0';
        if (roundUp) {
            std::size_t i = keep;
            while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
            if (i == 0) {
                digits.insert(0, 1, '1');
            } else {
                ++digits[i - 1];
            }
        }
    }
    const std::size_t split = digits.size() - 4;  // grows by one if rounding carried over
    std::string text = digits.substr(0, split);
    text += decimalSeparator;
    text += digits.substr(split);
    trimFraction(text, decimalSeparator);
    if (text == "0") return text;
    return negative ? "-" + text : text;
}

std::string formatTimestamp(const DateTime& t, const RegionalSettings& settings) {
    std::string text;
    appendPattern(settings.shortDateFormat, t, settings, text);
    if (t.hour != 0 || t.minute != 0 || t.second != 0) {
        text += ' ';
        appendPattern(settings.longTimeFormat, t, settings, text);
    }
    return text;
}

bool parseNumber(std::string_view text, const RegionalSettings& settings, long double& value) {
    const char decimal = settings.decimalSeparator;
    const char thousands = settings.thousandsSeparator;
    if (thousands != decimal && text.find(thousands) != std::string_view::npos) return false;
    if (decimal != '.' && text.find('.') != std::string_view::npos) return false;

    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::string plain;  // the number in the form from_chars reads
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-') plain += '-';
        ++i;
    }
    const auto isDigit = [&](std::size_t k) {
        return k < text.size() && text[k] >= '0' && text[k] <= '9';
    };
    std::size_t mantissaDigits = 0;
    while (isDigit(i)) {
        plain += text[i++];
        ++mantissaDigits;
    }
    if (i < text.size() && text[i] == decimal) {
        plain += '.';
        ++i;
        while (isDigit(i)) {
            plain += text[i++];
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0) return false;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        plain += 'e';
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) plain += text[i++];
        if (!isDigit(i)) return false;
        while (isDigit(i)) plain += text[i++];
    }
    if (i != text.size()) return false;
    // Spell out the digit that may be left out on either side of the point.
    if (plain.back() == '.') plain += '0';
    if (plain.size() >= 2 && plain[0] == '.') plain.insert(0, 1, '0');
    if (plain.size() >= 3 && plain[0] == '-' && plain[1] == '.') plain.insert(1, 1, '0');

    long double parsed = 0;
    const std::errc error = readLongDouble(plain, parsed);
    if (error == std::errc::result_out_of_range) {
        // A tiny magnitude is zero; a huge one is no number this program can hold.
        const auto e = plain.find('e');
        if (e != std::string::npos && plain.find('-', e) != std::string::npos) {
            value = 0;
            return true;
        }
        return false;
    }
    if (error != std::errc()) return false;
    value = parsed;
    return true;
}

std::int64_t roundHalfEven(long double value) {
    // Outside these bounds the amount has no 64-bit count of ten-thousandths.
    constexpr long double limit = 9223372036854775807.0L;
    if (std::isnan(value) || value >= limit || value < -limit) {
        throw std::runtime_error("Floating point overflow");
    }
    long double whole = std::floor(value);
    const long double fraction = value - whole;
    if (fraction > 0.5L || (fraction == 0.5L && std::fmod(whole, 2.0L) != 0)) whole += 1;
    return static_cast<std::int64_t>(whole);
}

void throwInvalidFloat(std::string_view text) {
    throw std::runtime_error("\"" + std::string(text) + "\" is an invalid float");
}

std::optional<DateTime> readDate(std::string_view text, const RegionalSettings& settings,
                                 const TodayFunction& today) {
    if (text.empty()) return std::nullopt;
    const auto numbers = dateNumbers(text, settings.dateSeparator);
    if (!numbers) return std::nullopt;

    const std::string order = fieldOrder(settings.shortDateFormat);
    if (order.size() < 3 && numbers->size() > order.size()) return std::nullopt;

    long long day = 0, month = 0, year = 0;
    if (numbers->size() == 3) {
        for (std::size_t i = 0; i < 3; ++i) {
            const DateNumber& n = (*numbers)[i];
            if (order[i] == 'd') {
                day = n.value;
            } else if (order[i] == 'm') {
                month = n.value;
            } else {
                year = n.value < 100 && n.digits <= 2 ? windowedYear(n.value, today) : n.value;
            }
        }
    } else if (numbers->size() == 2) {
        const auto d = order.find('d'), m = order.find('m');
        const bool dayFirst = d == std::string::npos || m == std::string::npos || d < m;
        day = (*numbers)[dayFirst ? 0 : 1].value;
        month = (*numbers)[dayFirst ? 1 : 0].value;
        year = today().year;
    } else {
        const DateTime now = today();
        day = (*numbers)[0].value;
        month = now.month;
        year = now.year;
    }

    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
    if (!isValidDate(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day))) return std::nullopt;
    return DateTime{static_cast<int>(year), static_cast<int>(month), static_cast<int>(day)};
}

}  // namespace carrelo
