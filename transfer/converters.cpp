/*
 * Holds the last text put into each converter together with its converted value. The date
 * converter gives 0 when readDate finds no date. The currency converter never fails on put: it
 * only records whether the text was a number. Its value() raises the invalid-float error, so a bad
 * amount fails when it is read. putAmount strips the currency symbols first and then raises at
 * once, naming the text as typed.
 */
#include "transfer/converters.h"

#include <utility>

#include "platform/code_page.h"

namespace carrelo {

DateConverter::DateConverter(const RegionalSettings& settings, TodayFunction today)
    : settings_(&settings), today_(today ? std::move(today) : TodayFunction(systemToday)) {}

void DateConverter::put(std::string_view text) {
    text_ = std::string(text);
    auto date = readDate(text, *settings_, today_);
    value_ = date ? dayCountOf(*date) : 0;
}

CurrencyConverter::CurrencyConverter(const RegionalSettings& settings) : settings_(&settings) {
    // Starts from the empty text, so a fresh converter holds 0 and, under a decimal comma, the
    // text "0,00".
    put("");
}

void CurrencyConverter::put(std::string_view text) {
    if (text.empty()) {
        value_ = 0;
        number_ = true;
        text_ = std::string("0") + settings_->decimalSeparator + "00";
        return;
    }
    text_ = std::string(text);
    long double value = 0;
    number_ = parseNumber(text, *settings_, value);
    value_ = number_ ? value : 0;
}

long double CurrencyConverter::value() const {
    // The text held is the one put, so the error names it after symbol stripping, unlike
    // putAmount.
    if (!number_) throwInvalidFloat(text_, *settings_);
    return value_;
}

void putAmount(std::string_view typed, CurrencyConverter& converter, const RegionalSettings& settings) {
    converter.put(RemoveSimbolosMoeda(typed, settings));
    if (!converter.holdsNumber()) throwInvalidFloat(typed, settings);
}

double TextoParaData(std::string_view text, DateConverter& dtcadastro) {
    dtcadastro.put(text);
    return dtcadastro.value();
}

long double TextoParaValor(std::string_view text, CurrencyConverter& converter) {
    converter.put(text);
    return converter.value();
}

}  // namespace carrelo
