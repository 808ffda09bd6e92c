/*
 * Overwrites card data in memory and checks that it is gone. It relies on libsodium's
 * sodium_memzero(), which the compiler may not drop as it may a plain memset() on memory about to
 * be freed. The wipe() overloads do the same for strings that carried the data.
 */
#include "account/PaymentForm.h"

#include <sodium.h>

namespace {

template <int Width> void wipeField(FixedText<Width>& field) {
    sodium_memzero(&field, sizeof field);
}

template <int Width> bool fieldWiped(const FixedText<Width>& field) {
    return sodium_is_zero(reinterpret_cast<const unsigned char*>(&field), sizeof field) == 1;
}

} // namespace

void PaymentForm::clear() {
    wipeField(ccName);
    wipeField(ccNum);
    wipeField(ccExpiry);
    wipeField(ccCVV2);
    wipeField(package);
}

bool PaymentForm::wiped() const {
    return fieldWiped(ccName) && fieldWiped(ccNum) && fieldWiped(ccExpiry) && fieldWiped(ccCVV2) &&
           fieldWiped(package);
}

void wipe(std::string& bytes) {
    // The whole capacity: a shorter text may have left card digits beyond its end.
    bytes.resize(bytes.capacity());
    // Growing to the capacity does not reallocate, so this is still the buffer that held the text.
    sodium_memzero(bytes.data(), bytes.size());
    bytes.clear();
}

void wipe(String& text) {
    std::string bytes = text.takeBytes();
    wipe(bytes);
}
