/*
 * Wraps OpenSSL for the account store: random bytes, uniform small numbers, salted
 * PBKDF2-HMAC-SHA256 hashing and checking of a secret, plain SHA-256, constant-time comparison and
 * a shape test for a hex digest. If the random generator or PBKDF2 fails, the process aborts
 * instead of returning a weak or empty value.
 */
#include "PasswordHash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdio>
#include <cstdlib>

namespace {
constexpr size_t kSaltBytes = 16;
constexpr size_t kHashBytes = 32;

std::vector<uint8_t> Derive(const std::string& secret, const std::vector<uint8_t>& salt,
                            int iterations) {
    // The output length fixes the derived key at 32 bytes, the size that VerifySecret demands of a
    // stored hash.
    std::vector<uint8_t> out(kHashBytes);
    if (PKCS5_PBKDF2_HMAC(secret.data(), static_cast<int>(secret.size()), salt.data(),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(),
                          static_cast<int>(out.size()), out.data()) != 1) {
        std::fputs("zentaro-server: PBKDF2 failed\n", stderr);
        std::abort();
    }
    return out;
}
}  // namespace

std::vector<uint8_t> RandomBytes(size_t n) {
    std::vector<uint8_t> out(n);
    // A request for zero bytes skips OpenSSL and yields an empty vector.
    if (n > 0 && RAND_bytes(out.data(), static_cast<int>(n)) != 1) {
        std::fputs("zentaro-server: the random generator failed\n", stderr);
        std::abort();
    }
    return out;
}

uint32_t RandomBelow(uint32_t bound) {
    if (bound <= 1) return 0;
    // Rejection sampling keeps the distribution uniform.
    const uint32_t limit = UINT32_MAX - UINT32_MAX % bound;
    for (;;) {
        const std::vector<uint8_t> b = RandomBytes(4);
        const uint32_t v = b[0] | (b[1] << 8) | (b[2] << 16) | (uint32_t{b[3]} << 24);
        if (v < limit) return v % bound;
    }
}

TPasswordHash HashSecret(const std::string& secret, int iterations) {
    TPasswordHash h;
    h.salt = RandomBytes(kSaltBytes);
    h.iterations = iterations;
    h.hash = Derive(secret, h.salt, iterations);
    return h;
}

bool VerifySecret(const std::string& secret, const TPasswordHash& stored) {
    // A record with no rounds, or with a hash of the wrong size, can never verify, so it is
    // refused before PBKDF2 runs.
    if (stored.iterations <= 0 || stored.hash.size() != kHashBytes) return false;
    return ConstantTimeEqual(Derive(secret, stored.salt, stored.iterations), stored.hash);
}

std::vector<uint8_t> Sha256(const void* data, size_t size) {
    std::vector<uint8_t> out(kHashBytes);
    unsigned int n = 0;
    EVP_Digest(data, size, out.data(), &n, EVP_sha256(), nullptr);
    out.resize(n);
    return out;
}

bool ConstantTimeEqual(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

bool IsDigestText(const std::string& s) {
    if (s.size() != 32) return false;
    for (char c : s) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex) return false;
    }
    return true;
}
