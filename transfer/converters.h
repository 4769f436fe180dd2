#pragma once
// The three converters of the window (dtcadastro, maoobra, totalpagar) as plain
// objects. Each keeps the text and the value of its last put until the next
// one, across rows, transfers and runs: some parameters read what an earlier
// row left.
#include <string>
#include <string_view>
#include <utility>

#include "common/regional_settings.h"
#include "transfer/conversions.h"

namespace carrelo {

// The date converter: a text and its date as a day count (0 = no date).
class DateConverter {
public:
    DateConverter(const RegionalSettings& settings, TodayFunction today);

    void put(std::string_view text);
    const std::string& text() const { return text_; }
    double value() const { return value_; }
    // Puts back what an interrupted run held, as it was (not converted again:
    // today may not be the day it was converted on).
    void restore(std::string text, double value) {
        text_ = std::move(text);
        value_ = value;
    }

private:
    const RegionalSettings* settings_;
    TodayFunction today_;
    std::string text_;
    double value_ = 0;
};

// The currency converter, display format "0.00;-R$ ,0.00".
class CurrencyConverter {
public:
    explicit CurrencyConverter(const RegionalSettings& settings);

    // Never fails. The empty text gives 0 and the text of zero with two
    // decimals; any other text stays as put.
    void put(std::string_view text);
    const std::string& text() const { return text_; }
    // Whether the last put was a number (or empty).
    bool holdsNumber() const { return number_; }
    // The value as held, number or not (value() raises for a text that is no number).
    long double heldValue() const { return value_; }
    // Puts back what an interrupted run held, as it was.
    void restore(std::string text, long double value, bool number) {
        text_ = std::move(text);
        value_ = value;
        number_ = number;
    }
    // The value of the last put. A text that is no number has no value: this
    // raises the "is an invalid float" error rather than invent an amount.
    long double value() const;

private:
    const RegionalSettings* settings_;
    std::string text_;
    long double value_ = 0;
    bool number_ = true;
};

// Puts a money text, as typed in the source, into the converter through
// RemoveSimbolosMoeda. A text that is then no well-formed amount under the
// regional settings raises the "is an invalid float" error naming the text as
// typed: its row fails rather than carry another amount.
void putAmount(std::string_view typed, CurrencyConverter& converter, const RegionalSettings& settings);

// Puts the text into `dtcadastro` and returns its date value.
double TextoParaData(std::string_view text, DateConverter& dtcadastro);
// Puts the text into the converter and returns its value (see value()).
long double TextoParaValor(std::string_view text, CurrencyConverter& converter);

}  // namespace carrelo
