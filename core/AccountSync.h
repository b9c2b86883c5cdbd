// TAccountSync: the accounts family of the data service: the account (login, registration,
// availability, verification code, password reset and their answers 34011-34020, the
// account file "Auth.dat"), the user's watchlists (element "ZXGs" of "custom.xml", one
// "Item" per account) and strategy catalogue ("CFG/catalog.dat", one "Catalog" per
// account), and their cloud sync with the account server (34031-34033). Only the current
// account's part of either document is read or written.
//
// A logged-in user's start-up ends with the watchlist download it asks (mFinishStartup).
//
// Main thread; owned by TDataService.
#pragma once

#include <cstdint>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "BaseTypes.h"
#include "Catalog.h"
#include "ProtoSync.h"
#include "Protocol.h"
#include "Status.h"
#include "Watchlist.h"

class TAnswerTable;
class TConfigStore;
class TQuoteLists;
class TSecurityTable;
class TServiceContext;

class TAccountSync {
  public:
    TAccountSync(TServiceContext& ctx, TConfigStore& config, TSecurityTable& securities,
                 TQuoteLists& lists);
    ~TAccountSync();
    TAccountSync(const TAccountSync&) = delete;
    TAccountSync& operator=(const TAccountSync&) = delete;

    void mRegisterAnswers(TAnswerTable& table);

    // ---- The account ----
    const TUserInfo& mUserInfo() const { return FUserInfo; }
    // Sets the account and rewrites "Auth.dat".
    void SetmUserInfo(const TUserInfo& info);
    // The digest the server knows a password by: MD5 of the password and the salt that
    // "config.xml" gives as attribute "salt" of element "Account". InvalidArgument when the
    // salt is missing or malformed; the account windows show that as a damaged setup.
    TStatus mPasswordDigest(std::string_view password, std::string* digest) const;
    void mAskLogin(std::string_view userName, std::string_view digest);
    // The password is the typed one; it leaves only as its digest.
    TStatus mAskRegister(std::string_view userName, std::string_view password, uint32_t referrer,
                         uint32_t birth, uint8_t sex, std::string_view nickname,
                         std::string_view email, std::string_view mobile);
    // kind: 0 account name, 1 mobile, 2 e-mail.
    void mAskAccUsed(uint8_t kind, std::string_view key);
    // kind: 1 mobile, 2 e-mail.
    void mAskGetCode(uint8_t kind, std::string_view key);
    void mAskResetPassByKey(uint8_t kind, std::string_view key, uint32_t code,
                            std::string_view newDigest);
    // The authentication parameter of the web pages for the current account.
    std::string mAuth() const;
    // The client's address text carried by account and notice requests ("127.0.0.1" until
    // the host knows better).
    const std::string& LocalIP() const { return FLocalIP; }
    void SetLocalIP(std::string ip) { FLocalIP = std::move(ip); }
    // Major x 1000 + minor x 100 + release x 10 + build of this program.
    static uint16_t ClientVersion();

    // ---- Watchlists and the strategy catalogue ----
    const std::vector<TCusPlank>& ZXGs() const { return FZXGs; }
    std::vector<TCusPlank>& ZXGs() { return FZXGs; }
    TCatalog* Ctlg() const { return FCtlg.get(); }
    void mLoadZXGs();
    void mLoadCatalog();
    void mAddZXGNode(bool cloud, int32_t listID, const TZXMember& member);
    void mDelZXGNode(bool cloud, int32_t listID, std::string_view fullCode);
    void mSetZXG(int32_t listIndex);
    void mDelZXG(int32_t listIndex);
    int32_t GetNewZXGID() const;
    bool mGetEnteredZX() const;
    void mSetEnteredZX();
    TStatus mSaveCtlgToXML();

    // ---- Cloud sync. Watchlists by group (the first cloud list of that group; nothing is
    // sent without one); the catalogue by group, 0 for its order text, 1-10 for a strategy,
    // 127 to download every group. ----
    void mAskUploadZX(int32_t group);
    void mAskDownloadZX(int32_t group);
    void mAskUploadCtlg(int32_t group);
    void mAskDownloadCtlg(int32_t group);
    void mAskDeleteCtlg(int32_t group);

    // ---- Start-up ----
    // The last step of a logged-in user's start-up: the catalogue, then the watchlists of
    // group 0; mAfterInit follows their download (at once without a cloud list to download).
    void mStartDownloads();
    // The connection dropped: a start-up waiting for its download is over.
    void mOnDisconnect() { FAfterInitPending = false; }

  private:
    // Answers 34011-34020.
    void mHandleLogin(const TMessageView& m);
    void mHandleSyncUpload(uint32_t tag, const TSyncUploadAnswer& answer);
    void mHandleSyncDownload(uint32_t tag, const TSyncDownloadAnswer& answer);
    pugi::xml_node mUserZXGItem(bool create);
    // Ends a logged-in user's start-up once its watchlist download answered (mAfterInit).
    void mFinishStartup();
    int32_t mFindCloudZXG(int32_t group) const;
    TSyncHead mSyncHead(uint8_t object, int32_t group, int64_t version) const;
    std::string mAccountName() const { return FUserInfo.strUserName; }

    TServiceContext& ctx_;
    TConfigStore& config_;
    TSecurityTable& securities_;
    TQuoteLists& lists_;
    TUserInfo FUserInfo;
    std::string FLocalIP = "127.0.0.1";
    std::vector<TCusPlank> FZXGs;
    std::unique_ptr<TCatalog> FCtlg;
    bool FAfterInitPending = false;  // the start-up waits for its watchlist download
};
