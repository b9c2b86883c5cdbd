/*
 * Keeps the program's XML documents and turns parts of them into the service's server list, web
 * addresses, commands, version marks and tags. mOpen loads every document first. The loaders and
 * readers then read the parsed trees, while the store methods change them only in memory. Changes
 * reach disk when mSaveCustomXML or mSaveOnExit writes "custom.xml"; mSaveOnExit also writes
 * "CD/CodeCRCs.xml". Each store method writes the element names its reader looks up, so a renamed
 * element must change in both.
 */
#include "ConfigStore.h"

#include "KBWizard.h"
#include "MarketFiles.h"
#include "ServiceContext.h"

namespace {

constexpr const char* kConfigFile = "config.xml";
constexpr const char* kCustomFile = "custom.xml";
// Paths are resolved through the service context; the data service creates the CD and CFG folders
// before this store opens.
constexpr const char* kCodeCRCsFile = "CD/CodeCRCs.xml";
constexpr const char* kCatalogFile = "CFG/catalog.dat";
constexpr const char* kPreAlertFile = "CFG/PreAlert.dat";

// Children of "URLs" and the address each one sets.
struct TUrlRole {
    const char* element;
    std::string TWebAddresses::*field;
};
// mLoadURLs walks this table, so a new address needs one row here and one field in TWebAddresses;
// element names must match exactly.
const TUrlRole kUrlRoles[] = {
    {"Home", &TWebAddresses::FWebHome},
    {"Close", &TWebAddresses::FWebClose},
    {"UserCenter", &TWebAddresses::FUserHome},
    {"QQLogin", &TWebAddresses::FQQLogURL},
    {"F10", &TWebAddresses::FF10Home},
    {"IdxF10", &TWebAddresses::FIdxF10Home},
    {"FundF10", &TWebAddresses::FFundF10Home},
    {"BundF10", &TWebAddresses::FBundF10Home},
    {"MarketF10", &TWebAddresses::FMarketF10Home},
    {"NewsInfoList", &TWebAddresses::FNewsInfoListRoot},
    {"StkInfoList", &TWebAddresses::FStkInfoListRoot},
    {"OilInfoList", &TWebAddresses::FOilInfoListRoot},
    {"ForeignExchangeInfoList", &TWebAddresses::FForeignExchangeInfoListRoot},
    {"GoldInfoList", &TWebAddresses::FGoldInfoListRoot},
    {"SilverInfoList", &TWebAddresses::FSilverInfoListRoot},
    {"CopperInfoList", &TWebAddresses::FCopperInfoListRoot},
    {"AluminumInfoList", &TWebAddresses::FAluminumInfoListRoot},
    {"GoodsFuturesInfoList", &TWebAddresses::FGoodsFuturesInfoListRoot},
    {"StockFuturesInfoList", &TWebAddresses::FStockFuturesInfoListRoot},
    {"ForeignStockInfoList", &TWebAddresses::FForeignStockInfoListRoot},
    {"FundInfoList", &TWebAddresses::FFundInfoListRoot},
    {"DebenturesInfoList", &TWebAddresses::FDebenturesInfoListRoot},
    {"PopInfo", &TWebAddresses::FPopInfoRoot},
    {"QuickKey", &TWebAddresses::FQuickKeyUrl},
    {"HistoryMine", &TWebAddresses::FHistoryMineURL},
    {"CurrentMine", &TWebAddresses::FCurrentMineURL},
    {"Roll", &TWebAddresses::FRollURL},
};

// Reuses the first child of that name or appends an empty one, so repeated stores update a single
// element.
pugi::xml_node ChildOrNew(pugi::xml_node parent, const char* name) {
    pugi::xml_node n = parent.child(name);
    return n ? n : parent.append_child(name);
}

// A user document that is missing starts empty; one that does not parse is kept untouched
// and stops the program, since saving over it would lose the user's data.
TStatus OpenUserDocument(TXmlDocument* doc, const std::string& path, const char* root) {
    const TStatus s = doc->Load(path);
    if (s.kind() == TStatus::Kind::NotFound) {
        doc->Reset(path, root);
        return TStatus::OK();
    }
    // Any other failure, a parse error among them, goes back to the caller unchanged.
    return s;
}

}  // namespace

TConfigStore::TConfigStore(TServiceContext& ctx) : ctx_(ctx) {}

// Any load failure of the type document or the code marks, parse errors included, resets them to
// an empty document. The configuration and custom settings fail the open instead, and the first
// failure returns before the later documents load.
TStatus TConfigStore::mOpen() {
    // The type document and the code-table marks are caches the server refills.
    if (!mTypeXML.Load(ctx_.mPath(kTypeXmlFile)).ok()) {
        mTypeXML.Reset(ctx_.mPath(kTypeXmlFile), "classdict");
    }
    TStatus s = mConfigXML.Load(ctx_.mPath(kConfigFile));
    if (!s.ok()) return s;
    s = mCustomXML.Load(ctx_.mPath(kCustomFile));
    if (!s.ok()) return s;
    if (!mCodeXML.Load(ctx_.mPath(kCodeCRCsFile)).ok()) {
        mCodeXML.Reset(ctx_.mPath(kCodeCRCsFile), "CodeCRCs");
    }
    s = OpenUserDocument(&mCatalogXML, ctx_.mPath(kCatalogFile), "Catalogs");
    if (!s.ok()) return s;
    // With an empty path, the security-info document is not read from disk and starts empty on
    // each open.
    mStkInfoXML.Reset("", "StkInfo");
    return OpenUserDocument(&mPreAlertXML, ctx_.mPath(kPreAlertFile), "PreAlert");
}

void TConfigStore::mSaveOnExit() {
    // Both saves run even if the first one fails.
    const TStatus custom = mCustomXML.Save();
    if (!custom.ok()) ctx_.Trace(custom.ToString());
    const TStatus codes = mCodeXML.Save();
    if (!codes.ok()) ctx_.Trace(codes.ToString());
}

TStatus TConfigStore::mSaveCustomXML() {
    return mCustomXML.Save();
}

void TConfigStore::mLoadURLs() {
    const pugi::xml_node urls = mConfigXML.Child("URLs");
    // Only the Info list is cleared; an address whose element is absent keeps its earlier value on
    // a reload.
    FURLs.FInfoURLs.clear();
    for (const TUrlRole& role : kUrlRoles) {
        if (const pugi::xml_node n = urls.child(role.element)) FURLs.*role.field = n.text().get();
    }
    for (pugi::xml_node info : urls.children("Info")) {
        TUrlRec rec{info.text().get(), AttrText(info, "name")};
        int64_t id = AttrInt(info, "id", 0);
        if (id < 0) id = 0;
        std::vector<TUrlRec>& list = FURLs.FInfoURLs;
        if (id >= static_cast<int64_t>(list.size())) {
            list.push_back(std::move(rec));
        } else {
            // An Info element's id is its insertion position: it is clamped at 0 and appended when
            // past the end. Ids 5, 0 and 1 in document order end as 0, 1, 5.
            list.insert(list.begin() + id, std::move(rec));
        }
    }
}

void TConfigStore::mLoadServers() {
    FAllAddr.clear();
    for (pugi::xml_node srv : mConfigXML.Child("SrvAddr").children()) {
        if (srv.type() != pugi::node_element) continue;
        const int64_t port = AttrInt(srv, "port", 0);
        TSERVADDR addr;
        // Missing or out-of-range ports skip the entry, which also makes the narrowing to 16 bits
        // exact; an address that MakeServAddr rejects is skipped as well.
        if (port <= 0 || port > 65535) continue;
        if (!MakeServAddr(AttrText(srv, "ip"), static_cast<uint16_t>(port), &addr).ok()) continue;
        FAllAddr.push_back(addr);
    }
}

void TConfigStore::mLoadCommands() {
    TCommandManager* commands = ctx_.Commands();
    if (commands == nullptr) return;
    const auto load = [&](const char* element, TCommandType kind) {
        // Deleting the kind's commands first makes a reload replace them rather than add to them.
        commands->mDelCmdByType(kind);
        for (pugi::xml_node n : mConfigXML.Child(element).children()) {
            if (n.type() != pugi::node_element) continue;
            // Command words are unsigned; the item keeps their bits in a signed field.
            const auto id = static_cast<int32_t>(static_cast<uint32_t>(AttrInt(n, "id", 0)));
            // An id of 4294967295 therefore arrives as -1; the fourth argument is passed empty.
            commands->mAddCmd(kind, id, AttrText(n, "command"), "", AttrText(n, "name"));
        }
    };
    load("Hotkeys", cdtHotKey);
    load("Formulas", cdtFormula);
}

std::string TConfigStore::AccountSalt() const {
    return AttrText(mConfigXML.Child("Account"), "salt");
}

void TConfigStore::mReadMarks() {
    const pugi::xml_node crcs = mCustomXML.Child("CRCs");
    FMarks.typeXml = ReadMark16(crcs.child("TypeXmlCRC").attribute("value"));
    FMarks.marketBase = ReadMark16(crcs.child("MarketBaseCRC").attribute("value"));
    const auto read32 = [&](const char* name, uint32_t* mark, uint32_t* version) {
        const pugi::xml_node n = crcs.child(name);
        *mark = ReadMark32(n.attribute("value"));
        *version = ReadMark32(n.attribute("version"));
    };
    read32("FinanceCRC", &FMarks.finance, &FMarks.financeVer);
    read32("PowerCRC", &FMarks.power, &FMarks.powerVer);
    read32("RollCRC", &FMarks.roll, &FMarks.rollVer);
    // A missing size reads as -1, the unknown value of TVersionMarks.
    FMarks.financeSize = AttrInt(crcs.child("FinanceCRC"), "size", -1);
    FMarks.powerSize = AttrInt(crcs.child("PowerCRC"), "size", -1);
}

void TConfigStore::mStoreMark16(const char* child, uint16_t mark) {
    // Creates CRCs and the child on first use; the mark stays in memory until custom.xml is saved.
    pugi::xml_node n = ChildOrNew(ChildOrNew(mCustomXML.root(), "CRCs"), child);
    SetAttr(n, "value", int64_t{mark});
}

// The element names passed here must match those mReadMarks reads, such as FinanceCRC.
void TConfigStore::mStoreMark32(const char* child, uint32_t mark, uint32_t version, size_t size) {
    pugi::xml_node n = ChildOrNew(ChildOrNew(mCustomXML.root(), "CRCs"), child);
    WriteMark32(n, "value", mark);
    WriteMark32(n, "version", version);
    SetAttr(n, "size", static_cast<int64_t>(size));
}

// Ids outside 0..exchanges-1, or missing ones (-1), are ignored, and a repeated id keeps its last
// value. With 3 exchanges and ids 0 and 5 the result is {mark of 0, 0, 0}.
std::vector<uint32_t> TConfigStore::CodeTableMarks(size_t exchanges) const {
    std::vector<uint32_t> marks(exchanges, 0);
    for (pugi::xml_node n : mCodeXML.root().children("CodeTableCRC")) {
        const int64_t id = AttrInt(n, "id", -1);
        if (id >= 0 && id < static_cast<int64_t>(marks.size())) {
            marks[static_cast<size_t>(id)] = ReadMark32(n.attribute("value"));
        }
    }
    return marks;
}

void TConfigStore::mStoreCodeTableMark(int32_t exchange, uint32_t mark) {
    pugi::xml_node root = mCodeXML.root();
    // Looks the exchange up by its id text; when none matches, a new CodeTableCRC element with
    // that id is appended.
    pugi::xml_node n = ChildByAttr(root, "id", std::to_string(exchange));
    if (!n) {
        n = root.append_child("CodeTableCRC");
        SetAttr(n, "id", int64_t{exchange});
    }
    SetAttr(n, "value", int64_t{mark});
}

std::vector<TStockTag> TConfigStore::StockTags() const {
    std::vector<TStockTag> tags;
    for (pugi::xml_node n : mCustomXML.Child("StockTags").children("tag")) {
        // An entry without an id reads as tag -1.
        tags.push_back(TStockTag{AttrText(n, "code"), static_cast<int32_t>(AttrInt(n, "id", -1))});
    }
    return tags;
}

void TConfigStore::mSetTagInXML(const std::string& fullCode, int32_t tag) {
    pugi::xml_node tags = ChildOrNew(mCustomXML.root(), "StockTags");
    pugi::xml_node n = ChildByAttr(tags, "code", fullCode);
    // Tag -1 deletes the entry if present. Otherwise an absent entry is appended with its id and
    // code, and an existing one has its id replaced.
    if (tag == -1) {
        if (n) tags.remove_child(n);
        return;
    }
    if (!n) {
        n = tags.append_child("tag");
        SetAttr(n, "id", int64_t{tag});
        SetAttr(n, "code", fullCode);
        return;
    }
    SetAttr(n, "id", int64_t{tag});
}

void TConfigStore::mSetScopeContent(const std::string& tabName, const std::string& names) {
    const pugi::xml_node scope = ChildByAttr(CSSNode(), "Name", "范围");
    pugi::xml_node panel = ChildByAttr(scope, "Name", tabName);
    // Unlike the tag store, this creates nothing: a missing scope or tab panel leaves the document
    // unchanged.
    if (panel) SetAttr(panel, "Content", names);
}
