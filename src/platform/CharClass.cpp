#include "platform/CharClass.h"

#include <clocale>
#include <cwctype>
#include <locale.h>

namespace
{
// One locale object for the process; never installed as the global locale.
locale_t Utf8Locale()
{
    static const locale_t s_Locale = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
        return l ? l : newlocale(LC_CTYPE_MASK, "C", locale_t(0));
    }();
    return s_Locale;
}
} // namespace

bool IsAlphaNumericCodePoint(u32 codePoint)
{
    const locale_t l = Utf8Locale();
    if (!l)
        return (codePoint >= '0' && codePoint <= '9') || ((codePoint | 0x20u) >= 'a' && (codePoint | 0x20u) <= 'z');
    return iswalnum_l(wint_t(codePoint), l) != 0;
}
