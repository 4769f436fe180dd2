#include "platform/code_page_converter.h"
#include "platform/code_page.h"

#include <unicode/ucnv.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace carrelo {

namespace {

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter openConverter(std::string_view codePage) {
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(std::string(codePage).c_str(), &status));
    if (U_FAILURE(status) || !converter) {
        throw std::runtime_error("Unknown code page: " + std::string(codePage));
    }
    return converter;
}

}  // namespace

std::string convertToUtf8(std::string_view text, std::string_view codePage) {
    Converter converter = openConverter(codePage);
    UErrorCode status = U_ZERO_ERROR;
    std::vector<UChar> wide(text.size() * 2 + 1);
    int32_t length = ucnv_toUChars(converter.get(), wide.data(), static_cast<int32_t>(wide.size()),
                                   text.data(), static_cast<int32_t>(text.size()), &status);
    if (U_FAILURE(status)) throw std::runtime_error("Could not convert a text from " + std::string(codePage));
    Converter utf8 = openConverter("UTF-8");
    std::string out(static_cast<std::size_t>(length) * 3 + 1, '\0');
    status = U_ZERO_ERROR;
    int32_t written = ucnv_fromUChars(utf8.get(), out.data(), static_cast<int32_t>(out.size()),
                                      wide.data(), length, &status);
    if (U_FAILURE(status)) throw std::runtime_error("Could not convert a text to UTF-8");
    out.resize(static_cast<std::size_t>(written));
    return out;
}

std::string convertFromUtf8(std::string_view text, std::string_view codePage) {
    Converter utf8 = openConverter("UTF-8");
    UErrorCode status = U_ZERO_ERROR;
    std::vector<UChar> wide(text.size() + 1);
    int32_t length = ucnv_toUChars(utf8.get(), wide.data(), static_cast<int32_t>(wide.size()),
                                   text.data(), static_cast<int32_t>(text.size()), &status);
    if (U_FAILURE(status)) throw std::runtime_error("Could not read a UTF-8 text");
    Converter target = openConverter(codePage);
    status = U_ZERO_ERROR;
    ucnv_setSubstChars(target.get(), "?", 1, &status);
    status = U_ZERO_ERROR;
    std::string out(static_cast<std::size_t>(length) * 4 + 1, '\0');
    int32_t written = ucnv_fromUChars(target.get(), out.data(), static_cast<int32_t>(out.size()),
                                      wide.data(), length, &status);
    if (U_FAILURE(status)) throw std::runtime_error("Could not convert a text to " + std::string(codePage));
    out.resize(static_cast<std::size_t>(written));
    return out;
}

std::string systemFileNameCodePage() {
    return "UTF-8";
}

}  // namespace carrelo
