// TAccountSync: cloud sync of watchlists and of the strategy catalogue with the account
// server. Cloud lists travel by group number; the server's copy replaces the local one on
// download (no member-by-member merge).
#include <string>

#include "AccountSync.h"
#include "ProtoSync.h"
#include "Protocol.h"
#include "SecurityTable.h"
#include "ServiceContext.h"

namespace {

// The group value that makes mAskDownloadCtlg ask for every catalogue group, 0 through
// kLastCatalogGroup, in one call; mStartDownloads passes it as the literal 127.
constexpr int32_t kAllCatalogGroups = 127;
// The highest strategy group: 0 is the order text and 1-10 are strategies, so every catalogue
// range check below ends here.
constexpr int32_t kLastCatalogGroup = 10;

// Catalogue requests carry kCatalogTagBase plus the group as their tag, while watchlist requests
// carry the bare group. The answer handlers tell the two apart with IsCatalogTag and get the group
// back by subtracting the base; for example, group 3 goes out as kCatalogTagBase + 3.
uint32_t CatalogTag(int32_t group) {
    return kCatalogTagBase + static_cast<uint32_t>(group);
}

}  // namespace

// Gives the index in FZXGs of the first cloud list with this group, or -1 when there is none. The
// first match is the one every sync call uses when several lists share a group.
int32_t TAccountSync::mFindCloudZXG(int32_t group) const {
    for (size_t i = 0; i < FZXGs.size(); ++i) {
        if (FZXGs[i].mbCloud && FZXGs[i].mbyGroup == group) return static_cast<int32_t>(i);
    }
    return -1;
}

// The header every sync request shares: the current account's name and stored password field, the
// object kind, the group cut to one byte, and the version held locally.
TSyncHead TAccountSync::mSyncHead(uint8_t object, int32_t group, int64_t version) const {
    TSyncHead h;
    h.userName = FUserInfo.strUserName;
    h.password = FUserInfo.strUserPass;
    h.object = object;
    h.group = static_cast<uint8_t>(group);
    h.version = version;
    return h;
}

// Sends the group's cloud list as it stands in memory. When the list has more than kMaxSyncMembers
// members, the user gets a hint and only the first kMaxSyncMembers are sent.
void TAccountSync::mAskUploadZX(int32_t group) {
    const int32_t index = mFindCloudZXG(group);
    if (index < 0) return;
    const TCusPlank& list = FZXGs[index];
    if (list.mMembers.size() > kMaxSyncMembers) {
        const std::string hint = "系统最多只能将" + std::to_string(kMaxSyncMembers) +
                                 "支自选股同步到云端，多余的自选股将不被同步。";
        ctx_.Notify([&](TDataNotify& n) { n.mShowHint(hint); });
    }
    TSyncUploadRequest q;
    q.head = mSyncHead(soWatchlist, group, list.mui64Ver);
    q.name = list.mstrName;
    for (size_t i = 0; i < list.mMembers.size() && i < kMaxSyncMembers; ++i) {
        const TZXMember& m = list.mMembers[i];
        q.members.push_back(MakeSyncMember(m.mstrCode, m.miSelDate, m.msCostPrice, m.mi64Hold));
    }
    std::vector<uint8_t> body;
    TWireWriter w(&body);
    EncodeSyncUploadRequest(w, q);
    // The tag is the bare group, so mHandleSyncUpload later updates whichever cloud list of that
    // group comes first when the answer arrives.
    ctx_.mSendRequest(msg::kSyncUpload, 0, static_cast<uint32_t>(group), body);
}

// Asks for the group's list and tells the server the version held locally; the answer is handled
// by mHandleSyncDownload. Nothing is sent without a cloud list of that group.
void TAccountSync::mAskDownloadZX(int32_t group) {
    const int32_t index = mFindCloudZXG(group);
    if (index < 0) return;
    std::vector<uint8_t> body;
    TWireWriter w(&body);
    EncodeSyncShortRequest(w, mSyncHead(soWatchlist, group, FZXGs[index].mui64Ver));
    ctx_.mSendRequest(msg::kSyncDownload, msg::kAttrPage, static_cast<uint32_t>(group), body);
}

// Group 0 uploads the catalogue's order text under the catalogue's own version. Groups 1-10 upload
// that strategy's name and text under its version. A missing catalogue, an out-of-range group, or
// a strategy group with no member sends nothing.
void TAccountSync::mAskUploadCtlg(int32_t group) {
    if (!FCtlg || group < 0 || group > kLastCatalogGroup) return;
    TSyncUploadRequest q;
    if (group == 0) {
        q.head = mSyncHead(soCatalog, 0, static_cast<int64_t>(FCtlg->mui64Ver));
        q.text = FCtlg->mstrOder;
    } else {
        const TCtlgMember* m = FCtlg->mFindMember(group);
        if (m == nullptr) return;
        q.head = mSyncHead(soCatalog, group, m->mui64Ver);
        q.name = m->mstrName;
        q.text = m->mDate;
    }
    std::vector<uint8_t> body;
    TWireWriter w(&body);
    EncodeSyncUploadRequest(w, q);
    ctx_.mSendRequest(msg::kSyncUpload, 0, CatalogTag(group), body);
}

void TAccountSync::mAskDownloadCtlg(int32_t group) {
    if (!FCtlg) return;
    // A group with no local member is asked for with version 0; a successful answer then creates
    // the member in mHandleSyncDownload.
    const auto ask = [this](int32_t g, uint16_t attr) {
        int64_t version = 0;
        if (g == 0) {
            version = static_cast<int64_t>(FCtlg->mui64Ver);
        } else if (const TCtlgMember* m = FCtlg->mFindMember(g)) {
            version = m->mui64Ver;
        }
        std::vector<uint8_t> body;
        TWireWriter w(&body);
        EncodeSyncShortRequest(w, mSyncHead(soCatalog, g, version));
        ctx_.mSendRequest(msg::kSyncDownload, attr, CatalogTag(g), body);
    };
    // The value 127 becomes 11 requests, for groups 0-10, each with kAttrPage. A single valid
    // group is sent with attribute 0, and any other value sends nothing.
    if (group == kAllCatalogGroups) {
        for (int32_t g = 0; g <= kLastCatalogGroup; ++g) ask(g, msg::kAttrPage);
    } else if (group >= 0 && group <= kLastCatalogGroup) {
        ask(group, 0);
    }
}

// Only strategy groups 1-10 can be deleted. The member is removed from memory right after the
// request is sent, without waiting for the answer; the file changes only at the next
// mSaveCtlgToXML.
void TAccountSync::mAskDeleteCtlg(int32_t group) {
    if (!FCtlg || group < 1 || group > kLastCatalogGroup) return;
    TCtlgMember* m = FCtlg->mFindMember(group);
    if (m == nullptr) return;
    std::vector<uint8_t> body;
    TWireWriter w(&body);
    EncodeSyncShortRequest(w, mSyncHead(soCatalog, group, m->mui64Ver));
    ctx_.mSendRequest(msg::kSyncDelete, 0, CatalogTag(group), body);
    std::erase_if(FCtlg->mMembers, [group](const auto& p) { return p->mbyGroupID == group; });
}

// For a catalogue tag, the returned version is stored on the order text or the strategy, and the
// user gets no notice. For a watchlist, it is stored on the group's first cloud list, that list is
// rewritten through mSetZXG, and the result is shown.
void TAccountSync::mHandleSyncUpload(uint32_t tag, const TSyncUploadAnswer& answer) {
    if (!answer.valid) return;
    if (IsCatalogTag(tag)) {
        if (!FCtlg) return;
        const int32_t group = static_cast<int32_t>(tag - kCatalogTagBase);
        if (group == 0) {
            FCtlg->mui64Ver = static_cast<uint64_t>(answer.version);
        } else if (TCtlgMember* m = FCtlg->mFindMember(group)) {
            m->mui64Ver = answer.version;
        }
        return;
    }
    const int32_t index = mFindCloudZXG(static_cast<int32_t>(tag));
    if (index >= 0) {
        FZXGs[index].mui64Ver = answer.version;
        mSetZXG(index);
    }
    const int32_t result = answer.result;
    ctx_.Notify([result](TDataNotify& n) { n.mDispUploadZX(result); });
}

// For a catalogue tag, result 0 replaces the order text (group 0) or the strategy's version, name
// and text. When no member of that group exists, a new one is added.
void TAccountSync::mHandleSyncDownload(uint32_t tag, const TSyncDownloadAnswer& answer) {
    if (!answer.valid) return;
    if (IsCatalogTag(tag)) {
        if (!FCtlg) return;
        const int32_t group = static_cast<int32_t>(tag - kCatalogTagBase);
        if (answer.result == 0) {
            if (group == 0) {
                FCtlg->mui64Ver = static_cast<uint64_t>(answer.version);
                FCtlg->mstrOder = answer.text;
            } else if (TCtlgMember* m = FCtlg->mFindMember(group)) {
                // When the answer names a different group from the one asked for, the asked
                // group's member is dropped instead of updated.
                if (answer.group == group) {
                    m->mui64Ver = answer.version;
                    m->mstrName = answer.name;
                    m->mDate = answer.text;
                } else {
                    std::erase_if(FCtlg->mMembers,
                                  [group](const auto& p) { return p->mbyGroupID == group; });
                }
            } else {
                auto made = std::make_unique<TCtlgMember>();
                made->mui64Ver = answer.version;
                made->mstrName = answer.name;
                made->mbyGroupID = answer.group;
                made->mDate = answer.text;
                FCtlg->mMembers.push_back(std::move(made));
            }
        }
        // The catalogue bit is set after a replacement and also on kSyncNothing; any other result
        // leaves it unset.
        if (answer.result == 0 || answer.result == kSyncNothing) ctx_.SetBits(dsbit::kCatalog);
        return;
    }
    // When mCanBreakInit is true, a watchlist answer is dropped whole: no bit is set, nothing is
    // shown, and a pending start-up is not ended.
    if (ctx_.mCanBreakInit()) return;
    // A non-zero result is shown to the user. Only kSyncNothing also marks the watchlists ready
    // and ends a pending start-up; other failures leave FAfterInitPending set.
    if (answer.result != 0) {
        if (answer.result == kSyncNothing) ctx_.SetBits(dsbit::kZXGs);
        const int32_t result = answer.result;
        ctx_.Notify([result](TDataNotify& n) { n.mDispDownloadZX(result); });
        if (answer.result == kSyncNothing) mFinishStartup();
        return;
    }
    // The low byte of the tag is the group, the same single byte the request header carried.
    const int32_t index = mFindCloudZXG(static_cast<int32_t>(tag & 0xFF));
    if (index < 0) return;
    TCusPlank& list = FZXGs[index];
    // The old members are cleared before the records are read, so an answer with no usable records
    // leaves the list empty.
    list.mMembers.clear();
    for (size_t i = 0; i < answer.members.size(); ++i) {
        const TSyncMemberRecord rec = answer.members[i];
        TZXMember m;
        m.mstrCode = SyncMemberCode(rec);
        // Codes the tables do not know stay on the server until the next upload.
        if (securities_.mGetCommByCode(m.mstrCode) == nullptr) continue;
        m.miSelDate = rec.date;
        m.msCostPrice = rec.cost;
        m.mi64Hold = rec.hold;
        list.mMembers.push_back(std::move(m));
    }
    // The new version and members are written to custom.xml through mSetZXG. Then the bit is set,
    // result 0 is shown, and a pending start-up ends.
    list.mui64Ver = answer.version;
    mSetZXG(index);
    ctx_.SetBits(dsbit::kZXGs);
    ctx_.Notify([](TDataNotify& n) { n.mDispDownloadZX(0); });
    mFinishStartup();
}

void TAccountSync::mFinishStartup() {
    // Only the download the start-up chain asked for ends it; later downloads do not start
    // the program's periodic work a second time.
    if (!FAfterInitPending) return;
    FAfterInitPending = false;
    ctx_.Notify([](TDataNotify& n) { n.mAfterInit(); });
}

void TAccountSync::mStartDownloads() {
    // With no cloud list of group 0 (a default list that was made local) there is nothing
    // to download, and waiting for an answer would hang the start-up.
    FAfterInitPending = true;
    // The catalogue answers never call mFinishStartup, so only the watchlist answer holds up the
    // start-up.
    mAskDownloadCtlg(127);
    if (mFindCloudZXG(0) >= 0) {
        mAskDownloadZX(0);
    } else {
        // No answer will arrive to set the watchlist bit, so it is set here before the start-up
        // ends.
        ctx_.SetBits(dsbit::kZXGs);
        mFinishStartup();
    }
}
