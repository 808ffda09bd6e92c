#include "platform/SystemErrorText.h"

#include <clocale>
#include <cstring>
#include <locale.h>

String systemErrorText(int error) {
    // The C locale carries no message catalogue: its texts are the untranslated English ones.
    static const locale_t english = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    if (!english)
        return String();
    const char* text = strerror_l(error, english);
    if (!text || std::strncmp(text, "Unknown error", 13) == 0)
        return String();
    return String(text);
}
