#include "platform/utf8_file_names.h"

#include <langinfo.h>
#include <locale.h>

#include <cstring>
#include <initializer_list>

namespace carrelo {

namespace {

// The process's locale with a UTF-8 character type, made once and kept.
locale_t utf8CharacterType() {
    static const locale_t made = [] {
        for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8", "pt_BR.UTF-8"}) {
            locale_t base = duplocale(LC_GLOBAL_LOCALE);
            if (!base) break;
            if (locale_t utf8 = newlocale(LC_CTYPE_MASK, name, base)) return utf8;
            freelocale(base);
        }
        return static_cast<locale_t>(nullptr);
    }();
    return made;
}

}  // namespace

Utf8FileNameScope::Utf8FileNameScope() {
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return;
    if (locale_t utf8 = utf8CharacterType()) previous_ = uselocale(utf8);
}

Utf8FileNameScope::~Utf8FileNameScope() {
    if (previous_) uselocale(static_cast<locale_t>(previous_));
}

}  // namespace carrelo
