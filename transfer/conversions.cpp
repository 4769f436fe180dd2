#include "transfer/conversions.h"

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

std::string RemoveSimbolosMoeda(std::string_view text, const RegionalSettings& settings) {
    const char decimal = settings.decimalSeparator;
    const char thousands = settings.thousandsSeparator;
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == 'R' || c == '$') continue;
        if (c == '.' && decimal != '.') continue;
        if (c == thousands && thousands != decimal) continue;
        out += c;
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

bool isValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        char32_t point = 0, minimum = 0;
        if (byte < 0x80) { ++i; continue; }
        if ((byte & 0xE0) == 0xC0) { extra = 1; point = byte & 0x1F; minimum = 0x80; }
        else if ((byte & 0xF0) == 0xE0) { extra = 2; point = byte & 0x0F; minimum = 0x800; }
        else if ((byte & 0xF8) == 0xF0) { extra = 3; point = byte & 0x07; minimum = 0x10000; }
        else return false;
        if (i + extra >= text.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            point = (point << 6) | (next & 0x3F);
        }
        if (point < minimum || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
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
