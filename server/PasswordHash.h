// Stored password hashes. The terminal never sends a password, only its MD5 digest (32 hex
// digits); the server treats that digest as the secret and keeps only a PBKDF2-HMAC-SHA256
// hash of it under a random per-account salt, so a stolen database gives neither the
// passwords nor digests that would log in. Thread-safe (no shared state).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TPasswordHash {
    std::vector<uint8_t> salt;  // 16 random bytes
    std::vector<uint8_t> hash;  // 32 bytes
    int iterations = 0;
};

// A fresh salt and the hash of `secret` under it.
TPasswordHash HashSecret(const std::string& secret, int iterations);

// Recomputes the hash with the stored salt and iterations and compares in constant time.
bool VerifySecret(const std::string& secret, const TPasswordHash& stored);

// Cryptographically random bytes (OpenSSL); aborts the process if the generator fails,
// since no salt or code may ever come from a predictable source.
std::vector<uint8_t> RandomBytes(size_t n);

// A uniformly random number in [0, bound).
uint32_t RandomBelow(uint32_t bound);

// SHA-256 of bytes, for verification codes and content marks.
std::vector<uint8_t> Sha256(const void* data, size_t size);

// Constant-time comparison of two byte strings of equal length (false for unequal lengths).
bool ConstantTimeEqual(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

// True for exactly 32 hexadecimal digits, the shape of the terminal's digest.
bool IsDigestText(const std::string& s);
