#include "Signing.h"

#include "Secrets.h"

#include <fstream>
#include <iterator>
#include <sodium.h>
#include <stdexcept>
#include <sys/stat.h>

namespace signing {

namespace {

std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

} // namespace

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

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
    sodium_memzero(seed, sizeof seed);
    sodium_memzero(sk, sizeof sk);
}

std::string sign(const std::string& bytes, const std::string& secretKeyFile) {
    std::string seed = secrets::fromHex(trimmed(readFile(secretKeyFile)));
    if (seed.size() != crypto_sign_SEEDBYTES)
        throw std::runtime_error(secretKeyFile + " does not hold a signing key");
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    crypto_sign_seed_keypair(pk, sk, reinterpret_cast<const unsigned char*>(seed.data()));
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(bytes.data()),
                         bytes.size(), sk);
    sodium_memzero(sk, sizeof sk);
    sodium_memzero(seed.data(), seed.size());
    return bytes + std::string(reinterpret_cast<char*>(signature), sizeof signature) + blockMagic;
}

bool verify(const std::string& signedBytes, const std::string& publicKeyHex) {
    std::string pk = secrets::fromHex(trimmed(publicKeyHex));
    if (pk.size() != crypto_sign_PUBLICKEYBYTES || signedBytes.size() < blockSize ||
        signedBytes.compare(signedBytes.size() - 8, 8, blockMagic) != 0)
        return false;
    size_t contentSize = signedBytes.size() - blockSize;
    return crypto_sign_verify_detached(
               reinterpret_cast<const unsigned char*>(signedBytes.data() + contentSize),
               reinterpret_cast<const unsigned char*>(signedBytes.data()), contentSize,
               reinterpret_cast<const unsigned char*>(pk.data())) == 0;
}

} // namespace signing
