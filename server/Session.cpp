/*
 * Keeps one connection's login under a mutex and answers whether a later name and digest pair
 * matches it.
 */
#include "Session.h"

#include "AccountRules.h"
#include "PasswordHash.h"

void TSession::SetLogin(int64_t user_id, const std::string& name, const std::string& digest) {
    std::lock_guard lock(mutex_);
    userId_ = user_id;
    nameKey_ = FoldKey(name);
    digestKey_ = FoldKey(digest);
}

void TSession::ClearLogin() {
    std::lock_guard lock(mutex_);
    userId_ = 0;
    nameKey_.clear();
    digestKey_.clear();
}

// Names and digests are compared after FoldKey, and the digest in constant time; a zero user means
// no login, so 0 is returned then.
int64_t TSession::LoggedInUser(const std::string& name, const std::string& digest) const {
    std::lock_guard lock(mutex_);
    if (userId_ == 0 || FoldKey(name) != nameKey_) return 0;
    const std::string d = FoldKey(digest);
    const bool same = ConstantTimeEqual(std::vector<uint8_t>(d.begin(), d.end()),
                                        std::vector<uint8_t>(digestKey_.begin(), digestKey_.end()));
    return same ? userId_ : 0;
}
