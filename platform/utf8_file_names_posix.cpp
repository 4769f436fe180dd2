#include "platform/utf8_file_names.h"

#include <langinfo.h>
#include <locale.h>

#include <string>
#include <vector>

#include "platform/code_page.h"

namespace carrelo {

namespace {

// The process's locale with the character type of the system's code page,
// made once and kept: the user's own locale, or a UTF-8 one where the user's
// is plain ASCII.
locale_t fileNameCharacterType() {
    static const locale_t made = [] {
        const bool utf8 = isUtf8CodePage(systemCodePage());
        static const std::vector<const char*> utf8Names = {"C.UTF-8", "C.utf8", "en_US.UTF-8", "pt_BR.UTF-8"};
        static const std::vector<const char*> userNames = {""};
        for (const char* name : utf8 ? utf8Names : userNames) {
            locale_t base = duplocale(LC_GLOBAL_LOCALE);
            if (!base) break;
            if (locale_t candidate = newlocale(LC_CTYPE_MASK, name, base)) {
                if (isUtf8CodePage(nl_langinfo_l(CODESET, candidate)) == utf8) return candidate;
                freelocale(candidate);
                continue;
            }
            freelocale(base);
        }
        return static_cast<locale_t>(nullptr);
    }();
    return made;
}

}  // namespace

Utf8FileNameScope::Utf8FileNameScope() {
    if (std::string(nl_langinfo(CODESET)) == systemCodePage()) return;
    if (locale_t wanted = fileNameCharacterType()) previous_ = uselocale(wanted);
}

Utf8FileNameScope::~Utf8FileNameScope() {
    if (previous_) uselocale(static_cast<locale_t>(previous_));
}

}  // namespace carrelo
