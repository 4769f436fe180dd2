/*
 * Builds two preset regional settings, Brazilian and decimal-point, and reduces a separator's text
 * to the one ASCII byte the settings keep.
 */
#include "common/regional_settings.h"

namespace carrelo {

RegionalSettings RegionalSettings::brazilian() {
    RegionalSettings s;
    s.decimalSeparator = ',';
    s.thousandsSeparator = '.';
    s.dateSeparator = '/';
    s.shortDateFormat = "dd/MM/yyyy";
    s.timeSeparator = ':';
    s.longTimeFormat = "hh:nn:ss";
    s.codePage = "UTF-8";
    return s;
}

RegionalSettings RegionalSettings::decimalPoint() {
    RegionalSettings s;
    s.decimalSeparator = '.';
    s.thousandsSeparator = ',';
    s.dateSeparator = '/';
    s.shortDateFormat = "M/d/yyyy";
    s.timeSeparator = ':';
    s.longTimeFormat = "h:nn:ss";
    s.codePage = "UTF-8";
    return s;
}

char separatorByte(std::string_view text, char fallback) {
    // An empty text, a text of two or more bytes, or a single byte of 0x80 and above gives
    // `fallback`.
    if (text.size() == 1 && static_cast<unsigned char>(text[0]) < 0x80) return text[0];
    return fallback;
}

}  // namespace carrelo
