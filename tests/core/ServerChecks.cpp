/*
 * Test helpers that talk to a running server and compare what a terminal start-up built.
 * AskServedMarket opens its own TTestClient and asks, in turn, for the type document, the market
 * base, each exchange's code table and the finance and power files, filling a TServedMarket shaped
 * like the cache files. NewUserName and RegisterAccount make accounts directly with the server.
 * ShapeOf renders a TDataService as text that ShapeDifference compares part by part through
 * FirstDifference, while UniverseFault walks the same lists for internal consistency. ListFiles
 * and ReadBytes inspect a program folder on disk.
 */
#include "ServerChecks.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unordered_set>

#include "../server/TestClient.h"
#include "core/AtomicFile.h"
#include "core/MarketFiles.h"
#include "core/ProtoAccount.h"
#include "core/ProtoStartup.h"

TServedMarket AskServedMarket(uint16_t port) {
    TServedMarket out;
    TTestClient client(port);
    // Every early return leaves ok false; fields already filled stay as they are.
    if (!client.connected()) return out;
    const auto type = client.Ask(
        msg::kTypeXml, 0, 0, [](TWireWriter& w) { EncodeTypeXmlRequest(w, TTypeXmlRequest{0}); });
    const auto base = client.Ask(msg::kMarketBase, 0, kMarketBaseTag,
                                 [](TWireWriter& w) { EncodeMarketBaseRequest(w); });
    // Both answers must arrive with the expected message type before anything is decoded.
    if (!type || type->type() != msg::kTypeXml || !base || base->type() != msg::kMarketBase) {
        return out;
    }
    const TTypeXmlAnswer t = DecodeTypeXmlAnswer(type->body.data(), type->body.size());
    out.typeMark = t.mark;
    out.typeDocument.assign(reinterpret_cast<const char*>(t.document), t.documentLength);
    const TMarketBaseAnswer b = DecodeMarketBaseAnswer(base->body.data(), base->body.size());
    out.baseMark = b.mark;
    out.marketBase.assign(b.content, b.content + b.contentLength);
    std::vector<TExcInfo> exchanges;
    // A market base that does not decode means no code table is asked for.
    if (!DecodeMarketBase(out.marketBase.data(), out.marketBase.size(), &exchanges).ok())
        return out;
    for (size_t i = 0; i < exchanges.size(); ++i) {
        const uint16_t prefix = exchanges[i].mwPrefix;
        // Each exchange's table is tagged by its index in market-base order, so prefixes,
        // tableMarks and tableFiles stay parallel; a missing answer returns early and leaves them
        // shorter than the exchange list.
        const auto table = client.Ask(msg::kCodeTable, 0, CodeTableTag(static_cast<int>(i), false),
                                      [&](TWireWriter& w) {
                                          EncodeCodeTableRequest(w, TCodeTableRequest{prefix, 0});
                                      });
        if (!table || table->type() != msg::kCodeTable) return out;
        const TCodeTableAnswer a = DecodeCodeTableAnswer(table->body.data(), table->body.size());
        std::vector<TCODEITEM> items;
        // The decoded items are copied into a plain vector so that they can be re-encoded in the
        // cache-file form.
        for (size_t k = 0; k < a.items.size(); ++k) items.push_back(a.items[k]);
        out.prefixes.push_back(prefix);
        out.tableMarks.push_back(a.mark);
        out.tableFiles.push_back(EncodeCodeTableFile(items));
    }
    // Asks for one file by name and stores its mark, version and bytes; the result is the answer's
    // hasHead flag, or false when no kFile answer came.
    const auto file = [&](TDataUtilType kind, const char* name, TServedFile* f) {
        const auto answer = client.Ask(msg::kFile, 0, FileTag(kind), [&](TWireWriter& w) {
            EncodeFileRequest(w, TFileRequest{0, 0, name});
        });
        if (!answer || answer->type() != msg::kFile) return false;
        const TFileAnswer a = DecodeFileAnswer(answer->body.data(), answer->body.size());
        f->mark = a.mark;
        f->version = a.version;
        f->bytes.assign(a.content, a.content + a.contentLength);
        return a.hasHead;
    };
    // Because of short-circuiting, the power file is asked for only after the finance file
    // succeeded.
    out.ok = file(utFinance, "full.FIN", &out.finance) && file(utPower, "full.PWR", &out.power);
    return out;
}

std::string NewUserName() {
    static int serial = 0;
    // The pid, taken modulo 100000, separates test processes, and the counter separates calls
    // within one process; for example, pid 123456 on the second call gives "u23456x2".
    return "u" + std::to_string(::getpid() % 100000) + "x" + std::to_string(++serial);
}

bool RegisterAccount(uint16_t port, const std::string& name, const std::string& digest) {
    TTestClient client(port);
    TRegisterRequest q;
    q.userName = name;
    q.digest = digest;
    const auto answer = client.Ask(msg::kRegister, msg::kAttrAccount, 0,
                                   [&](TWireWriter& w) { EncodeRegisterRequest(w, q); });
    // Accepted means an answer of type kRegister whose result code decodes to 0.
    return answer && answer->type() == msg::kRegister &&
           DecodeResultAnswer(answer->body.data(), answer->body.size()) == 0;
}

namespace {

// Hashes the raw bytes with std::hash and returns the value as decimal text; std::hash is only
// guaranteed stable within one run, so digests compare only between shapes built by the same
// process.
std::string Digest(const void* data, size_t size) {
    return std::to_string(
        std::hash<std::string_view>{}(std::string_view(static_cast<const char*>(data), size)));
}

}  // namespace

TMarketShape ShapeOf(const TDataService& ds) {
    TMarketShape out;
    out.codes = ds.CodeCount();
    for (int32_t e = 0; e < ds.ExcCount(); ++e) {
        out.securities += "|";
        // Each exchange opens with "|", so an empty exchange still changes the text, and each
        // security is written as "code#mwID name kind boards;".
        for (const auto& c : *ds.mGetCommList(e)) {
            const std::string code = c->mstrFullCode();
            out.securities += code + "#" + std::to_string(c->mwID()) + " " + c->mstrName() + " " +
                              std::to_string(c->meCommType());
            for (const TCommodity* b : c->Planks()) out.securities += " " + b->mstrFullCode();
            out.securities += ";";
            const auto& fin = c->CommFin()->mpFinance;
            // Securities without finance records add nothing; the others add their record count
            // and a digest of the records' bytes.
            if (!fin.empty()) {
                out.finance += code + ":" + std::to_string(fin.size()) + ":" +
                               Digest(fin.data(), fin.size() * sizeof fin[0]) + ";";
            }
            for (const TPower& p : c->CommPower()->mpPower) {
                out.power += code + ":" + std::to_string(p.mDate) + "," + std::to_string(p.msGive) +
                             "," + std::to_string(p.msPei) + "," + std::to_string(p.msPeiPrice) +
                             "," + std::to_string(p.msProfit) + ";";
            }
        }
    }
    // Sets are written in list order as "id code name;".
    for (const TCommSetRec& set : ds.CommSetList()) {
        out.sets += std::to_string(set.mcID) + " " + set.mstrCode + " " + set.mstrName + ";";
    }
    for (const auto& tab : ds.PLTabs()) {
        out.tabs += "|";
        // Each tab opens with "|" and ends every set id with a comma; for example, tabs {3,5} and
        // {} give "|3,5,|".
        for (int32_t set : tab) out.tabs += std::to_string(set) + ",";
    }
    return out;
}

std::string UniverseFault(const TDataService& ds) {
    size_t listed = 0;
    std::unordered_set<const TCommodity*> seen;
    for (int32_t e = 0; e < ds.ExcCount(); ++e) {
        const auto& list = *ds.mGetCommList(e);
        listed += list.size();
        for (size_t i = 0; i < list.size(); ++i) {
            const TCommodity* c = list[i].get();
            const std::string code = c->mstrFullCode();
            // A security's mwID must equal its position in its exchange's list.
            if (c->mwID() != i)
                return code + " sits at " + std::to_string(i) + " with mwID " +
                       std::to_string(c->mwID());
            // The lookup by full code must return this very object.
            if (ds.mGetCommByCode(code) != c)
                return "the lookup of " + code + " names another object";
            // seen spans all exchanges, so the same object in two lists is also reported.
            if (!seen.insert(c).second) return code + " is listed twice";
            std::unordered_set<const TCommodity*> boards(c->Planks().begin(), c->Planks().end());
            // A set smaller than the board list means that some board appears twice.
            if (boards.size() != c->Planks().size()) return code + " lists a board twice";
        }
    }
    // Only after every list passed does the total have to match CodeCount.
    if (listed != ds.CodeCount()) {
        return std::to_string(listed) + " securities listed, " + std::to_string(ds.CodeCount()) +
               " codes";
    }
    return "";
}

std::string FirstDifference(const std::string& a, const std::string& b) {
    if (a == b) return "";
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    // The excerpt starts up to 120 bytes before the mismatch and runs 240 bytes, so the mismatch
    // sits near its middle; for example, a mismatch at 300 shows bytes 180 to 419, and one at 50
    // shows bytes from 0. from never exceeds either length, so substr cannot throw.
    const size_t from = at > 120 ? at - 120 : 0;
    return "at byte " + std::to_string(at) + ":\n  " + a.substr(from, 240) + "\n  " +
           b.substr(from, 240);
}

std::string ShapeDifference(const TMarketShape& a, const TMarketShape& b) {
    const struct {
        const char* part;
        // A pointer to a member lets one loop compare each text field. The array order decides
        // which difference is reported first, and codes is not compared.
        const std::string TMarketShape::*text;
    } parts[] = {{"securities", &TMarketShape::securities},
                 {"sets", &TMarketShape::sets},
                 {"tabs", &TMarketShape::tabs},
                 {"finance", &TMarketShape::finance},
                 {"rights", &TMarketShape::power}};
    for (const auto& p : parts) {
        const std::string d = FirstDifference(a.*p.text, b.*p.text);
        if (!d.empty()) return std::string(p.part) + " " + d;
    }
    return "";
}

std::set<std::string> ListFiles(const std::string& dir) {
    std::set<std::string> out;
    // The iterator's constructor throws std::filesystem::filesystem_error when dir cannot be
    // opened.
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
        if (e.is_regular_file()) out.insert(std::filesystem::relative(e.path(), dir).string());
    }
    return out;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    FlushWritesBehind();  // cached files are put in place on a worker thread
    // A missing file makes the stream fail, so the iterators meet at once and the result is empty.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}
