// TConfigStore: the configuration and cache family of the data service. It owns the XML
// documents of the program folder for the whole run: the shipped "config.xml" (servers, web
// addresses, commands), the user's "custom.xml" (settings and the version marks of the
// cached files), the cached type document "classdict.xml", the code-table marks
// "CD/CodeCRCs.xml", and the user documents "CFG/catalog.dat" and "CFG/PreAlert.dat".
//
// Opening fails for a missing or unparsable "config.xml" or "custom.xml", and for user
// documents that exist but do not parse (saving over them would lose the user's data);
// caches the server refills start empty instead. "custom.xml" and "CD/CodeCRCs.xml" are
// saved when the service ends.
//
// Main thread; owned by TDataService.
#pragma once

#include <cstdint>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "BaseTypes.h"
#include "NetTypes.h"
#include "Status.h"
#include "UserSettings.h"
#include "XmlDocument.h"

class TServiceContext;

// Web addresses read from element "URLs" of "config.xml".
struct TWebAddresses {
    std::string FWebClose, FWebHome, FUserHome, FQQLogURL, FF10Home, FIdxF10Home, FFundF10Home,
        FBundF10Home, FMarketF10Home;
    std::string FNewsInfoListRoot, FStkInfoListRoot, FOilInfoListRoot, FForeignExchangeInfoListRoot,
        FGoldInfoListRoot, FSilverInfoListRoot, FCopperInfoListRoot, FAluminumInfoListRoot,
        FGoodsFuturesInfoListRoot, FStockFuturesInfoListRoot, FForeignStockInfoListRoot,
        FFundInfoListRoot, FDebenturesInfoListRoot;
    std::string FPopInfoRoot, FQuickKeyUrl, FHistoryMineURL, FCurrentMineURL, FRollURL;
    std::vector<TUrlRec> FInfoURLs;
};

// Version marks of the cached files, as element "CRCs" of "custom.xml" keeps them: the
// server answers a request carrying the current mark with no file.
struct TVersionMarks {
    uint16_t typeXml = 0, marketBase = 0;
    uint32_t finance = 0, financeVer = 0, power = 0, powerVer = 0, roll = 0, rollVer = 0;
    // Sizes of the cached finance and rights files when their marks were stored (-1 unknown).
    int64_t financeSize = -1, powerSize = -1;
};

// A user's mark on a security ("StockTags" of "custom.xml").
struct TStockTag {
    std::string fullCode;
    int32_t tag = -1;
};

class TConfigStore {
  public:
    explicit TConfigStore(TServiceContext& ctx);
    TConfigStore(const TConfigStore&) = delete;
    TConfigStore& operator=(const TConfigStore&) = delete;

    // Opens every document (see above).
    TStatus mOpen();
    // Saves "custom.xml" and "CD/CodeCRCs.xml"; failures are traced.
    void mSaveOnExit();
    // Saves "custom.xml" now (the login window stores the account settings).
    TStatus mSaveCustomXML();

    // ---- Documents ----
    TXmlDocument& TypeXML() { return mTypeXML; }
    TXmlDocument& ConfigXML() { return mConfigXML; }
    const TXmlDocument& ConfigXML() const { return mConfigXML; }
    TXmlDocument& CustomXML() { return mCustomXML; }
    const TXmlDocument& CustomXML() const { return mCustomXML; }
    TXmlDocument& CodeXML() { return mCodeXML; }
    TXmlDocument& CatalogXML() { return mCatalogXML; }
    TXmlDocument& PreAlertXML() { return mPreAlertXML; }
    TXmlDocument& StkInfoXML() { return mStkInfoXML; }
    // Children of the document element of "custom.xml" (null when absent) ...
    pugi::xml_node UINode() const { return mCustomXML.Child("UI"); }
    pugi::xml_node ZSNode() const { return mCustomXML.Child("ZS"); }
    pugi::xml_node ASNode() const { return mCustomXML.Child("AS"); }
    pugi::xml_node OverlyNode() const { return mCustomXML.Child("Overly"); }
    pugi::xml_node CSSNode() const { return mCustomXML.Child("CSS"); }
    // ... and of "config.xml".
    pugi::xml_node CommIndexNode() const { return mConfigXML.Child("CommIndex"); }

    // ---- Servers and web addresses ("config.xml") ----
    void mLoadServers();
    void mLoadURLs();
    const std::vector<TSERVADDR>& mAllAddr() const { return FAllAddr; }
    const TWebAddresses& WebAddresses() const { return FURLs; }
    const std::string& FCurrInfoURL() const { return FCurrInfoURLText; }
    void SetFCurrInfoURL(std::string url) { FCurrInfoURLText = std::move(url); }
    // The hot keys and formulas of "config.xml" into the wizard's command list.
    void mLoadCommands();
    // The salt of the password digest (attribute "salt" of element "Account").
    std::string AccountSalt() const;

    // ---- Version marks ----
    TVersionMarks& Marks() { return FMarks; }
    const TVersionMarks& Marks() const { return FMarks; }
    // Reads the marks of "custom.xml".
    void mReadMarks();
    void mStoreMark16(const char* child, uint16_t mark);
    // Also records the size of the cached copy the mark stands for.
    void mStoreMark32(const char* child, uint32_t mark, uint32_t version, size_t size);
    // The code-table mark of every exchange (0 when none is stored).
    std::vector<uint32_t> CodeTableMarks(size_t exchanges) const;
    void mStoreCodeTableMark(int32_t exchange, uint32_t mark);

    // ---- User settings kept in "custom.xml" ----
    TUserSettings User() { return TUserSettings(mCustomXML); }
    std::vector<TStockTag> StockTags() const;
    // Tag -1 removes the security's "StockTags" entry; another tag sets or adds it.
    void mSetTagInXML(const std::string& fullCode, int32_t tag);
    // The board names of a plank tab ("行业", "概念", "地区") for the "范围" panel of "CSS".
    void mSetScopeContent(const std::string& tabName, const std::string& names);

  private:
    TServiceContext& ctx_;
    TXmlDocument mTypeXML, mConfigXML, mCustomXML, mCodeXML, mCatalogXML, mPreAlertXML, mStkInfoXML;
    std::vector<TSERVADDR> FAllAddr;
    TWebAddresses FURLs;
    std::string FCurrInfoURLText;
    TVersionMarks FMarks;
};
