#include "db/field.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace carrelo {

namespace {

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

const RegionalSettings& settingsOf(const Field& field) {
    static const RegionalSettings fallback;
    return field.settings ? *field.settings : fallback;
}

std::string twoDigits(int value) {
    std::string text = std::to_string(value);
    return text.size() < 2 ? "0" + text : text;
}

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

// The short date format, then one blank and the long time format when the
// time of day is not midnight. Format letters in either case: d, dd; m, mm
// (minutes right after an hour); yy, yyyy; h, hh; n, nn; s, ss; am/pm, a/p;
// "/" and ":" are the regional separators; quoted text is copied.
std::string formatTimestamp(const DateTime& t, const RegionalSettings& settings) {
    const auto format = [&](const std::string& pattern, std::string& out) {
        bool lastWasHour = false;
        const bool twelveHour = [&] {
            for (std::size_t i = 0; i + 1 < pattern.size(); ++i) {
                const char a =
                    static_cast<char>(std::tolower(static_cast<unsigned char>(pattern[i])));
                const char b =
                    static_cast<char>(std::tolower(static_cast<unsigned char>(pattern[i + 1])));
                if (a == 'a' && (b == 'm' || b == '/')) return true;
            }
            return false;
        }();
        std::size_t i = 0;
        while (i < pattern.size()) {
            const char c = pattern[i];
            const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            std::size_t run = 1;
            while (i + run < pattern.size() &&
                   std::tolower(static_cast<unsigned char>(pattern[i + run])) == lower) {
                ++run;
            }
            if (c == '\'' || c == '"') {
                const auto close = pattern.find(c, i + 1);
                const auto end = close == std::string::npos ? pattern.size() : close;
                out += pattern.substr(i + 1, end - i - 1);
                i = end == pattern.size() ? end : end + 1;
                continue;
            }
            if (lower == 'a') {
                const auto rest = pattern.substr(i);
                auto starts = [&](const char* word) {
                    const std::string w(word);
                    if (rest.size() < w.size()) return false;
                    for (std::size_t k = 0; k < w.size(); ++k) {
                        if (std::tolower(static_cast<unsigned char>(rest[k])) != w[k]) return false;
                    }
                    return true;
                };
                const bool pm = t.hour >= 12;
                if (starts("am/pm")) {
                    const bool upper = rest[0] == 'A';
                    out += pm ? (upper ? "PM" : "pm") : (upper ? "AM" : "am");
                    i += 5;
                    continue;
                }
                if (starts("a/p")) {
                    const bool upper = rest[0] == 'A';
                    out += pm ? (upper ? "P" : "p") : (upper ? "A" : "a");
                    i += 3;
                    continue;
                }
            }
            switch (lower) {
                case 'd':
                    out += run >= 2 ? twoDigits(t.day) : std::to_string(t.day);
                    break;
                case 'm':
                    if (lastWasHour) {
                        out += run >= 2 ? twoDigits(t.minute) : std::to_string(t.minute);
                    } else {
                        out += run >= 2 ? twoDigits(t.month) : std::to_string(t.month);
                    }
                    break;
                case 'y':
                    if (run <= 2) {
                        out += twoDigits(((t.year % 100) + 100) % 100);
                    } else {
                        std::string year = std::to_string(t.year);
                        if (year.size() < 4) year.insert(0, 4 - year.size(), '0');
                        out += year;
                    }
                    break;
                case 'h': {
                    int hour = t.hour;
                    if (twelveHour) {
                        hour %= 12;
                        if (hour == 0) hour = 12;
                    }
                    out += run >= 2 ? twoDigits(hour) : std::to_string(hour);
                    break;
                }
                case 'n':
                    out += run >= 2 ? twoDigits(t.minute) : std::to_string(t.minute);
                    break;
                case 's':
                    out += run >= 2 ? twoDigits(t.second) : std::to_string(t.second);
                    break;
                case '/':
                    out.append(run, settings.dateSeparator);
                    break;
                case ':':
                    out.append(run, settings.timeSeparator);
                    break;
                default:
                    out.append(pattern, i, run);
                    break;
            }
            if (lower == 'h') {
                lastWasHour = true;
            } else if (lower != ' ' && lower != ':') {
                lastWasHour = false;
            }
            i += run;
        }
    };

    std::string text;
    format(settings.shortDateFormat, text);
    if (t.hour != 0 || t.minute != 0 || t.second != 0) {
        text += ' ';
        format(settings.longTimeFormat, text);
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

std::string Field::asText() const {
    if (null) return {};
    const RegionalSettings& regional = settingsOf(*this);
    switch (kind) {
        case ColumnKind::Text:
            return std::string(text);
        case ColumnKind::Integer:
            return std::to_string(integer);
        case ColumnKind::Floating:
            return formatGeneral(floating, regional.decimalSeparator);
        case ColumnKind::Currency:
            return formatCurrency(integer, regional.decimalSeparator);
        case ColumnKind::YesNo:
            return integer != 0 ? "True" : "False";
        case ColumnKind::DateTime:
            return formatTimestamp(timestamp, regional);
    }
    return {};
}

double Field::asNumber() const {
    if (kind == ColumnKind::Text) {
        const std::string_view value = null ? std::string_view() : text;
        long double number = 0;
        if (!parseNumber(value, settingsOf(*this), number) ||
            std::fabs(number) > std::numeric_limits<double>::max()) {
            throw std::runtime_error("\"" + std::string(value) + "\" is an invalid float");
        }
        return static_cast<double>(number);
    }
    if (null) return 0;
    switch (kind) {
        case ColumnKind::Integer:
        case ColumnKind::YesNo:
            return static_cast<double>(integer);
        case ColumnKind::Floating:
            return floating;
        case ColumnKind::Currency:
            return static_cast<double>(integer) / 10000.0;
        case ColumnKind::DateTime:
            return accessSerial(timestamp);
        case ColumnKind::Text:
            break;
    }
    return 0;
}

std::int64_t Field::asCurrency() const {
    if (kind == ColumnKind::Currency) return null ? 0 : integer;
    if (null && kind != ColumnKind::Text) return 0;
    // The multiplication in extended precision, so the double's exact value decides the tie.
    return roundHalfEven(static_cast<long double>(asNumber()) * 10000.0L);
}

}  // namespace carrelo
