/*
 * Makes publisher key pairs and appends signed trailers to files held in memory. Only the seed is
 * kept as the secret, and sign derives the full key pair from it again on each call. Errors in
 * reading, writing or the manifest are thrown as exceptions.
 */
#include "Signing.h"

#include "Secrets.h"

#include <fstream>
#include <sodium.h>
#include <stdexcept>
#include <sys/stat.h>

namespace signing {

namespace {

// Key files end in a newline, which is not hex and has to go before decoding.
std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

} // namespace

std::string readFile(const std::string& path) {
    // Opened at its end, so that tellg gives the size; seekg then goes back for the read.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    // One read of the whole file: a program file is tens of megabytes.
    std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
    in.seekg(0);
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
        throw std::runtime_error("cannot read " + path);
    return bytes;
}

// Replaces any existing file. The explicit flush brings out write errors that the destructor would
// swallow; by then the old content is already gone.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush())
        throw std::runtime_error("cannot write " + path);
}

void makeKeyPair(const std::string& dir) {
    unsigned char seed[crypto_sign_SEEDBYTES];
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    randombytes_buf(seed, sizeof seed);
    crypto_sign_seed_keypair(pk, sk, seed);
    std::string secretFile = dir + "/publisher.key";
    writeFile(secretFile,
              secrets::toHex(std::string(reinterpret_cast<char*>(seed), sizeof seed)) + "\n");
    chmod(secretFile.c_str(), 0600);
    writeFile(dir + "/publisher.pub",
              secrets::toHex(std::string(reinterpret_cast<char*>(pk), sizeof pk)) + "\n");
    // A plain memset of buffers that are not read again may be optimised away; sodium_memzero is
    // not.
    sodium_memzero(seed, sizeof seed);
    sodium_memzero(sk, sizeof sk);
}

std::string sign(const std::string& bytes, const Manifest& manifest,
                 const std::string& secretKeyFile) {
    std::string seed = secrets::fromHex(trimmed(readFile(secretKeyFile)));
    // The key derivation below reads exactly 32 bytes, so the file must hold 64 hex digits.
    if (seed.size() != crypto_sign_SEEDBYTES)
        throw std::runtime_error(secretKeyFile + " does not hold a signing key");
    // A line break inside a value would add a line to the manifest and let one field pose as
    // another.
    for (const std::string* field :
         {&manifest.product, &manifest.platform, &manifest.role, &manifest.version}) {
        if (field->empty() || field->find('\n') != std::string::npos)
            throw std::invalid_argument("manifest values are one line, not empty");
    }
    const std::string text = "product=" + manifest.product + "\nplatform=" + manifest.platform +
                             "\nrole=" + manifest.role + "\nversion=" + manifest.version + "\n";
    std::string out = bytes + text;
    for (int shift = 0; shift < 32; shift += 8)
        out += static_cast<char>((text.size() >> shift) & 0xff);
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    crypto_sign_seed_keypair(pk, sk, reinterpret_cast<const unsigned char*>(seed.data()));
    unsigned char signature[crypto_sign_BYTES];
    // Signs the file, manifest and length together, so changing any of them invalidates the
    // signature. The closing magic is outside it.
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(out.data()),
                         out.size(), sk);
    sodium_memzero(sk, sizeof sk);
    sodium_memzero(seed.data(), seed.size());
    return out + std::string(reinterpret_cast<char*>(signature), sizeof signature) + blockMagic;
}

} // namespace signing
