#include "transfer/conversions.h"

#include <algorithm>
#include <ctime>

#include "db/target_number.h"
#include "platform/code_page.h"

namespace carrelo {

DateTime systemToday() {
    // localtime() looks at the time-zone file on every call, and a run asks
    // for today's date on most rows: rows of the same second share one answer.
    // One thread: these statics and the shared buffer of localtime are safe here.
    static std::time_t askedAt = static_cast<std::time_t>(-1);
    static DateTime today{1970, 1, 1};
    const std::time_t now = std::time(nullptr);
    if (now != askedAt) {
        const std::tm* local = std::localtime(&now);
        today = local ? DateTime{local->tm_year + 1900, local->tm_mon + 1, local->tm_mday}
                      : DateTime{1970, 1, 1};
        askedAt = now;
    }
    return today;
}

std::int32_t dayCountOf(const DateTime& date) {
    return static_cast<std::int32_t>(accessDayNumber(sysDaysOf(date)));
}

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Digits split by the thousands separator into groups of three: one to three
// digits first, then every group of exactly three ("1.234.567", not "1.23",
// "1234.567" nor "1.234.").
bool groupsOfThree(std::string_view run, char thousands) {
    std::size_t groups = 0, start = 0;
    while (true) {
        const std::size_t end = std::min(run.find(thousands, start), run.size());
        const std::size_t digits = end - start;
        if (groups == 0 ? digits < 1 || digits > 3 : digits != 3) return false;
        ++groups;
        if (end == run.size()) return groups > 1;
        start = end + 1;
    }
}

}  // namespace

std::string RemoveSimbolosMoeda(std::string_view text, const RegionalSettings& settings) {
    std::string symbolsOff;
    symbolsOff.reserve(text.size());
    for (char c : text) {
        if (c != 'R' && c != '$') symbolsOff += c;
    }
    const char decimal = settings.decimalSeparator;
    const char thousands = settings.thousandsSeparator;
    if (thousands == decimal || isDigit(thousands)) return symbolsOff;

    // A thousands separator goes only where it splits the whole part of an
    // amount into groups of three. Anywhere else it stays, and the text is no
    // amount: "78,71" under a decimal point is refused, never read as 7871.
    std::string out;
    out.reserve(symbolsOff.size());
    std::size_t i = 0;
    while (i < symbolsOff.size()) {
        if (!isDigit(symbolsOff[i])) {
            out += symbolsOff[i++];
            continue;
        }
        std::size_t end = i;
        while (end < symbolsOff.size() && (isDigit(symbolsOff[end]) || symbolsOff[end] == thousands)) ++end;
        const std::string_view run = std::string_view(symbolsOff).substr(i, end - i);
        // Digits right after the decimal separator or an exponent's letter
        // are no whole part.
        const char before = i > 0 ? symbolsOff[i - 1] : ' ';
        const bool wholePart = before != decimal && before != 'e' && before != 'E';
        if (wholePart && groupsOfThree(run, thousands)) {
            for (char c : run) {
                if (c != thousands) out += c;
            }
        } else {
            out += run;
        }
        i = end;
    }
    return out;
}

std::string RemovePontuacao(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == ',' || c == '`' || c == '\'' || c == '.') continue;
        out += c;
    }
    return out;
}

std::string TextoParaUtf8(std::string_view text, const RegionalSettings& settings) {
    return codePageToUtf8(text, settings.codePage);
}

std::string lookupKey(std::string_view targetText) {
    return RemovePontuacao(targetText);
}

std::string dateTextOf(const Field& field, const RegionalSettings& settings) {
    if (field.kind != ColumnKind::DateTime || field.isNull()) return field.asText();
    DateTime day = field.timestamp;
    day.hour = day.minute = day.second = 0;
    return formatTimestamp(day, settings);
}

std::int16_t flagOf(const Field& field) { return field.asText() == "True" ? 1 : 0; }

std::optional<std::string> nonEmptyText(const Field& field) {
    std::string text = field.asText();
    if (text.empty()) return std::nullopt;
    return text;
}

std::int64_t toTenThousandths(long double value) { return roundHalfEven(value * 10000.0L); }

double lookupNumberOrThrow(std::string_view text, const RegionalSettings& settings) {
    const std::optional<double> value = targetNumber(text);
    if (!value) throwInvalidFloat(text, settings);
    return *value;
}

}  // namespace carrelo
