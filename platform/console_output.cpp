#include "platform/console_output.h"

#include <cstring>

#include "platform/console_output_text.h"

namespace carrelo {

namespace {

// The length of the longest prefix of `text` that ends on a whole UTF-8 character.
std::size_t wholeCharacters(std::string_view text) {
    std::size_t end = text.size();
    // A character takes at most four bytes: look back over three at most.
    for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
        const auto byte = static_cast<unsigned char>(text[text.size() - back]);
        if ((byte & 0xC0) == 0x80) continue;  // a continuation byte
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        if (length > back) end = text.size() - back;
        break;
    }
    return end;
}

}  // namespace

ConsoleTextBuffer::int_type ConsoleTextBuffer::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    pending_ += traits_type::to_char_type(c);
    if (c == '\n') handOn(false);
    return c;
}

std::streamsize ConsoleTextBuffer::xsputn(const char* text, std::streamsize count) {
    pending_.append(text, static_cast<std::size_t>(count));
    if (std::memchr(text, '\n', static_cast<std::size_t>(count)) || pending_.size() > 8192) handOn(false);
    return count;
}

int ConsoleTextBuffer::sync() {
    handOn(false);
    return 0;
}

void ConsoleTextBuffer::handOn(bool everything) {
    const std::size_t end = everything ? pending_.size() : wholeCharacters(pending_);
    if (end == 0) return;
    write_(std::string_view(pending_).substr(0, end));
    pending_.erase(0, end);
}

}  // namespace carrelo
