/*
 * Installs a staged program upgrade only after an Ed25519 check through OpenSSL.
 * ApplyPendingUpgrade decodes the release key and the Base64 signature file, verifies the whole
 * program against them, writes it over the installed program with WriteFileAtomic and then deletes
 * the staged files. Each failing step returns Refused with a message and leaves the staged files
 * in place.
 */
#include "Upgrade.h"

#include <openssl/evp.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "AtomicFile.h"

namespace {

bool ReadFile(const std::string& path, std::string* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    *out = s.str();
    return static_cast<bool>(in) || in.eof();
}

bool VerifyEd25519(const std::string& key, const std::string& signature, const std::string& data) {
    if (key.size() != 32 || signature.size() != 64) return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char*>(key.data()), key.size()),
        &EVP_PKEY_free);
    if (!pkey) return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // Ed25519 takes no separate digest, so the digest type is null and one-shot EVP_DigestVerify
    // checks the whole message.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) {
        return false;
    }
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                            signature.size(), reinterpret_cast<const unsigned char*>(data.data()),
                            data.size()) == 1;
}

}  // namespace

bool DecodeBase64(std::string_view text, std::string* out) {
    out->clear();
    uint32_t acc = 0;
    int bits = 0;
    size_t pad = 0;
    for (const char c : text) {
        int v;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '+')
            v = 62;
        else if (c == '/')
            v = 63;
        else if (c == '=') {
            ++pad;
            continue;
        } else if (c == ' ' || c == '\r' || c == '\n' || c == '\t')
            continue;
        else
            return false;
        // Padding may only end the text: a data character after an '=' fails.
        if (pad > 0) return false;  // data after padding
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        // Every 8 collected bits give one byte; fewer than 8 left over are dropped, so "TWE=" (18
        // bits) yields two bytes.
        if (bits >= 8) {
            bits -= 8;
            out->push_back(static_cast<char>((acc >> bits) & 0xFF));
        }
    }
    return pad <= 2;
}

TUpgradeResult ApplyPendingUpgrade(const std::string& programDir,
                                   std::string_view publicKeyBase64) {
    const std::string upgrade = JoinPath(programDir, std::string("upgrade/") + kProgramFile);
    // No staged file means a None result: nothing to do, not an error.
    if (!FileExists(upgrade)) return {};
    std::string key, signatureText, signature, program;
    // The key is checked before any file is read, so without a configured key every upgrade is
    // refused.
    if (publicKeyBase64.empty() || !DecodeBase64(publicKeyBase64, &key) || key.size() != 32) {
        return {TUpgradeResult::Refused, "no valid release key is configured"};
    }
    if (!ReadFile(upgrade + ".sig", &signatureText) || !DecodeBase64(signatureText, &signature)) {
        return {TUpgradeResult::Refused, upgrade + ".sig is missing or malformed"};
    }
    if (!ReadFile(upgrade, &program) || !VerifyEd25519(key, signature, program)) {
        return {TUpgradeResult::Refused, upgrade + " does not carry a valid signature"};
    }
    const std::string target = JoinPath(programDir, kProgramFile);
    const TStatus s = WriteFileAtomic(target, program);
    // The staged files are removed only after a successful write, so a failed write keeps them.
    if (!s.ok()) return {TUpgradeResult::Refused, s.ToString()};
    ::chmod(target.c_str(), 0755);
    std::error_code ec;
    // Removal errors go into ec unreported; the upgrade counts as applied once the target is
    // written.
    std::filesystem::remove(upgrade, ec);
    std::filesystem::remove(upgrade + ".sig", ec);
    return {TUpgradeResult::Applied, target};
}
