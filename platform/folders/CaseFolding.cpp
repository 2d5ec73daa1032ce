// Case mapping through the C library's UTF-8 locale.
#include "platform/folders/CaseFolding.h"

#include <wctype.h>

namespace OV::PLATFORM {

// Tries two spellings of the locale's name. The static makes initialisation run once even with
// several threads; the locale is never freed, so callers must not free it either.
locale_t utf8Locale() {
    static const locale_t locale = [] {
        locale_t made = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        if (made == static_cast<locale_t>(nullptr))
            made = newlocale(LC_CTYPE_MASK, "C.utf8", static_cast<locale_t>(nullptr));
        return made;
    }();
    return locale;
}

// Maps one code point to one, so the length in code points never changes. Without the locale, 'q'
// becomes 113 - 97 + 65 = 81, 'Q'.
uint32_t upperCaseOf(uint32_t codePoint) {
    if (const locale_t l = utf8Locale())
        return static_cast<uint32_t>(towupper_l(static_cast<wint_t>(codePoint), l));
    return codePoint >= 'a' && codePoint <= 'z' ? codePoint - 'a' + 'A' : codePoint;
}

uint32_t lowerCaseOf(uint32_t codePoint) {
    if (const locale_t l = utf8Locale())
        return static_cast<uint32_t>(towlower_l(static_cast<wint_t>(codePoint), l));
    return codePoint >= 'A' && codePoint <= 'Z' ? codePoint - 'A' + 'a' : codePoint;
}

} // namespace OV::PLATFORM
