// Writes the seed corpora of the fuzz targets (run by hand; its output is checked in):
//   fuzz_seeds CORPUS_ROOT
// The seeds are real traffic: a data service and the server's dispatch table talk to each
// other through their fakes until the terminal's start-up is over, and a list of further
// requests (accounts, sync, series, pages, pushes) is answered. What they exchanged becomes
// the request streams of server_requests, the answer streams of data_service, single
// messages for wire_codecs and streams for net_framing; the files the service wrote seed
// market_files and xml_documents.
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "FuzzServer.h"
#include "FuzzService.h"
#include "core/ProtoAccount.h"
#include "core/ProtoQuotes.h"
#include "core/ProtoSeries.h"
#include "core/ProtoStartup.h"
#include "core/ProtoSync.h"

namespace fs = std::filesystem;

namespace {

using TBytes = std::vector<uint8_t>;

// The corpus root, set once in main from the command line.
fs::path g_root;

// Writes one seed file as root/target/name, creating the target folder and overwriting any earlier
// file of that name.
void Write(const std::string& target, const std::string& name, const TBytes& bytes) {
    fs::create_directories(g_root / target);
    std::ofstream(g_root / target / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

TBytes ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return TBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A message as it travels: its raw header bytes followed by its body.
TBytes Bytes(const TOutMessage& m) {
    TBytes out(reinterpret_cast<const uint8_t*>(&m.head),
               reinterpret_cast<const uint8_t*>(&m.head) + sizeof m.head);
    out.insert(out.end(), m.body->begin(), m.body->end());
    return out;
}

// The callback fills the body, and a null callback leaves it empty. BuildMessage then adds the
// header.
TBytes Request(uint16_t type, uint16_t attr, uint32_t tag,
               const std::function<void(TWireWriter&)>& encode) {
    TBytes body;
    TWireWriter w(&body);
    if (encode) encode(w);
    return BuildMessage(type, attr, tag, body);
}

void Append(TBytes* to, const TBytes& bytes) {
    to->insert(to->end(), bytes.begin(), bytes.end());
}

// Gives the type number as decimal text for seed file names.
std::string Hex(uint16_t type) {
    return std::to_string(type);
}

struct TTraffic {
    TBytes requests;  // every request, in order
    TBytes answers;   // every answer, in order
    // Only the first message of each type is kept, since emplace ignores later ones with the same
    // key.
    std::map<uint16_t, TBytes> firstRequest, firstAnswer;
    std::vector<TCodeEntry> codes;  // securities of the code tables, for further requests
};

// A downloaded file cut to a few records: the seeds keep every layout, not every security.
TBytes CutFile(const TOutMessage& m) {
    const TFileAnswer a = DecodeFileAnswer(m.body->data(), m.body->size());
    // keep is a byte limit picked by the tag's kind. Answers without a file head, or already
    // within the limit, are recorded unchanged.
    const size_t keep = TagKind(m.head.m_nExpandInfo) == utFinance ? 8 + 8 * 238
                        : TagKind(m.head.m_nExpandInfo) == utPower ? 8 + 50 * 38
                                                                   : 2000;
    if (!a.hasHead || a.contentLength <= keep) return Bytes(m);
    TBytes body;
    TWireWriter w(&body);
    // Re-encodes with the same mark and version but content bounded by keep, and frames it with
    // the original type, attribute and tag.
    EncodeFileAnswer(w, a.mark, a.version, a.content, keep);
    return BuildMessage(m.head.m_wCmdType, m.head.m_wAttr, m.head.m_nExpandInfo, body);
}

// Answers `request` and records both sides; delivers the answers to `service` when given.
void Exchange(TFuzzServer& server, TSession& session, const TBytes& request, TTraffic* t,
              TFuzzService* service) {
    TRequest req;
    // The first sizeof head bytes are the header and the rest is the body, so a request must hold
    // at least a whole header.
    std::memcpy(&req.head, request.data(), sizeof req.head);
    req.body.assign(request.begin() + sizeof req.head, request.end());
    Append(&t->requests, request);
    t->firstRequest.emplace(req.type(), request);
    for (const TOutMessage& m : server.Answer(session, req)) {
        // File answers are cut before they are recorded and delivered, so the service sees exactly
        // the bytes the seeds contain.
        const TBytes bytes = m.head.m_wCmdType == msg::kFile ? CutFile(m) : Bytes(m);
        Append(&t->answers, bytes);
        t->firstAnswer.emplace(m.head.m_wCmdType, bytes);
        // The size check runs once per code table and up to three items are taken each time, so
        // the list can grow to ten. Items that fail to decode are skipped.
        if (m.head.m_wCmdType == msg::kCodeTable && t->codes.size() < 8) {
            const TCodeTableAnswer a = DecodeCodeTableAnswer(m.body->data(), m.body->size());
            for (size_t i = 0; i < a.items.size() && i < 3; ++i) {
                TCodeItemFields f;
                if (DecodeCodeItem(a.items[i], &f).ok()) t->codes.push_back({a.prefix, f.code});
            }
        }
        // Delivering each answer lets the service react, including sending the requests main picks
        // up in its next round.
        if (service) service->Deliver(bytes.data(), bytes.size());
    }
}

// The requests a terminal sends beyond its start-up.
std::vector<TBytes> FurtherRequests(const std::vector<TCodeEntry>& codes) {
    // The second collected code serves as the stock and the first as the index, with fixed
    // kPrefixSH codes used when too few were collected.
    const TCodeEntry stock = codes.size() > 1 ? codes[1] : TCodeEntry{kPrefixSH, "600000"};
    const TCodeEntry index = codes.empty() ? TCodeEntry{kPrefixSH, "000001"} : codes[0];
    // The same user name and digest run through registration, login, password reset and sync, so
    // the later requests refer to the account registered first.
    const std::string digest = "0123456789abcdef0123456789abcdef";
    std::vector<TBytes> out;
    auto add = [&](uint16_t type, uint16_t attr, uint32_t tag,
                   const std::function<void(TWireWriter&)>& encode) {
        out.push_back(Request(type, attr, tag, encode));
    };
    add(msg::kRegister, msg::kAttrAccount, 0, [&](TWireWriter& w) {
        TRegisterRequest q;
        q.userName = "trader01";
        q.digest = digest;
        q.mobile = "13812345678";
        q.email = "li@example.com";
        EncodeRegisterRequest(w, q);
    });
    add(msg::kAccUsed, 0, 0, [](TWireWriter& w) { EncodeAccountKeyRequest(w, {0, "trader01"}); });
    add(msg::kLogin, msg::kAttrAccount, 0, [&](TWireWriter& w) {
        TLoginRequest q;
        q.userName = "trader01";
        q.digest = digest;
        q.clientVersion = 1000;
        EncodeLoginRequest(w, q);
    });
    add(msg::kGetCode, 0, 0, [](TWireWriter& w) {
        EncodeAccountKeyRequest(w, {1, "13812345678"});
    });
    add(msg::kResetPass, 0, 0, [&](TWireWriter& w) {
        TResetPassRequest q;
        q.kind = 1;
        q.key = "13812345678";
        q.code = 123456;
        q.digest = digest;
        EncodeResetPassRequest(w, q);
    });
    // Sync requests carry the account's name and digest. catalog is a copy aimed at the catalog
    // object in group 2, and its upload and delete both use tag kCatalogTagBase + 2.
    TSyncHead head;
    head.userName = "trader01";
    head.password = digest;
    add(msg::kSyncUpload, 0, 0, [&](TWireWriter& w) {
        TSyncUploadRequest q;
        q.head = head;
        q.name = "自选股";
        q.members = {MakeSyncMember(stock.FullCode(), 20261201, 10.5f, 100)};
        EncodeSyncUploadRequest(w, q);
    });
    add(msg::kSyncDownload, 0, 0, [&](TWireWriter& w) { EncodeSyncShortRequest(w, head); });
    TSyncHead catalog = head;
    catalog.object = soCatalog;
    catalog.group = 2;
    add(msg::kSyncUpload, 0, kCatalogTagBase + 2, [&](TWireWriter& w) {
        TSyncUploadRequest q;
        q.head = catalog;
        q.name = "strategy";
        q.text = "MA5>MA10";
        EncodeSyncUploadRequest(w, q);
    });
    // Deletes with the same head and tag as the upload just before it.
    add(msg::kSyncDelete, 0, kCatalogTagBase + 2,
        [&](TWireWriter& w) { EncodeSyncShortRequest(w, catalog); });
    add(msg::kNotice, 0, 0, [](TWireWriter& w) { EncodeNoticeRequest(w, {}); });
    add(msg::kShortNotice, msg::kAttrPush, 0x0A000000, [](TWireWriter& w) {
        EncodeShortNoticeRequest(w, {0, 0});
    });
    add(msg::kTrend, 0, 0x03000001, [&](TWireWriter& w) { EncodeTrendRequest(w, {0, stock}); });
    add(msg::kTrend, 0, 0x03000002, [&](TWireWriter& w) {
        EncodeTrendRequest(w, {0, {stock.prefix, ""}}, true);
    });
    // Three K-line requests, two for the stock and one for the index, each with no start and a
    // negative count.
    for (const TKLineRequest& q :
         {TKLineRequest{7, kNoStart, -120, stock}, TKLineRequest{1, kNoStart, -240, stock},
          TKLineRequest{8, kNoStart, -30, index}}) {
        add(msg::kKLine, 0, 0x04000000, [&](TWireWriter& w) { EncodeKLineRequest(w, q); });
    }
    add(msg::kCJMX, 0, 0x07000000, [&](TWireWriter& w) { EncodeCJMXRequest(w, {-1, 50, stock}); });
    add(msg::kCJMX, 0, 0x07000001, [&](TWireWriter& w) { EncodeCJMXRequest(w, {-1, -1, stock}); });
    add(msg::kHistoryMine, 0, 0, [&](TWireWriter& w) { EncodeHistoryMineRequest(w, {0, stock}); });
    add(msg::kCurMine, 0, 0, [&](TWireWriter& w) { EncodeCurMineRequest(w, {0, stock}); });
    add(msg::kDynaList, msg::kAttrPush, 0x06010000, [&](TWireWriter& w) {
        // The list request asks for every code collected from the code tables.
        EncodeDynaListRequest(w, {kCommListFieldWord, codes});
    });
    add(msg::kMktDyna, msg::kAttrPush, kPrefixSH, [](TWireWriter& w) {
        EncodeMarketMarkRequest(w, {kPrefixSH, 0});
    });
    add(msg::kMktCurStat, 0, kPrefixSZ, [](TWireWriter& w) {
        EncodeMarketMarkRequest(w, {kPrefixSZ, 0});
    });
    add(msg::kCommDayStat, 0, 0, [&](TWireWriter& w) { EncodeCommDayStatRequest(w, {4, stock}); });
    add(msg::kCommMulDayStat, 0, 0, [&](TWireWriter& w) { EncodeCommMulDayStatRequest(w, stock); });
    add(msg::kTypeList, msg::kAttrPush | msg::kAttrPage, 0x05020000, [](TWireWriter& w) {
        TTypeListRequest q;
        q.setId = 1;
        q.count = 20;
        q.sortField = 4;
        q.descending = 1;
        EncodeTypeListRequest(w, q);
    });
    add(msg::kPlankMember, msg::kAttrPage, 0x05030000, [](TWireWriter& w) {
        TPlankMemberRequest q;
        q.count = 1;
        q.fieldWord = 0;
        q.sortField = 4;
        q.descending = 1;
        EncodePlankMemberRequest(w, q);
    });
    add(msg::kCommTypeList, msg::kAttrPage, 0x05040000, [&](TWireWriter& w) {
        TCommTypeListRequest q;
        q.count = 20;
        q.prefix = stock.prefix;
        q.code = stock.code;
        EncodeCommTypeListRequest(w, q);
    });
    add(msg::kIndexOfUp, msg::kAttrPush, 1, [](TWireWriter& w) {
        EncodeIndexOfUpRequest(w, {kPrefixSH, 15, 1});
    });
    add(msg::kStkPlank, 0, 0x11000001, [&](TWireWriter& w) { EncodeStkPlankRequest(w, {stock}); });
    // Sent last, cancelling the list and market pushes requested above. The push round in main
    // runs after it.
    add(msg::kCancelPush, msg::kAttrCancel, 0, [](TWireWriter& w) {
        EncodeCancelPushRequest(w, {msg::kDynaList, msg::kMktDyna});
    });
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    // Exactly one argument, the corpus root, is accepted.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_ROOT\n", argv[0]);
        return 2;
    }
    g_root = argv[1];
    // A small market keeps the seeds small; the fuzz targets' own market is larger.
    TFuzzServer server(10);
    TFuzzService service;
    // The session's subscription limit comes from the server's options.
    TSession session("127.0.0.1", server.options().maxSubscriptions);

    // The start-up: whatever the service asks is answered, until it asks nothing more.
    TTraffic startup;
    // Each round answers every request the service sent in the previous one, and the answers
    // prompt its next requests. The loop stops when a round sends nothing, or after 50 rounds.
    for (int round = 0; round < 50; ++round) {
        // Copied before Clear, since Clear empties the fake's record of sent requests.
        const std::vector<TSentRequest> sent = service.net().sent;
        service.net().Clear();
        if (sent.empty()) break;
        for (const TSentRequest& r : sent) {
            // Rebuilds the wire form of a sent request from its header and body.
            TBytes request(reinterpret_cast<const uint8_t*>(&r.head),
                           reinterpret_cast<const uint8_t*>(&r.head) + sizeof r.head);
            Append(&request, r.body);
            Exchange(server, session, request, &startup, &service);
        }
    }
    Write("data_service", "startup", startup.answers);
    Write("server_requests", "startup", startup.requests);

    // The same answers with the clock moved half a minute on before the code tables.
    {
        TBytes delayed;
        size_t at = 0;
        bool advanced = false;
        // Walks the recorded answers one message at a time. The recorded stream holds only whole
        // messages, so whole never runs past its end.
        while (at + sizeof(TCMDHEAD) <= startup.answers.size()) {
            TCMDHEAD head;
            std::memcpy(&head, startup.answers.data() + at, sizeof head);
            if (head.m_wCmdType == msg::kCodeTable && !advanced) {
                // A type-0xFFFF header is the data service target's clock message, and its tag
                // moves the clock 30000 ms. It is inserted once, before the first code-table
                // answer.
                Append(&delayed, BuildMessage(0xFFFF, 0, 30000, {}));
                advanced = true;
            }
            const size_t whole = sizeof head + head.m_nLen;
            delayed.insert(delayed.end(), startup.answers.begin() + static_cast<long>(at),
                           startup.answers.begin() + static_cast<long>(at + whole));
            at += whole;
        }
        Write("data_service", "startup-delayed", delayed);
    }

    // Further requests, answered and delivered to the started service.
    TTraffic further;
    for (const TBytes& request : FurtherRequests(startup.codes)) {
        Exchange(server, session, request, &further, &service);
    }
    // Pushes join the recorded answer stream but are not delivered to the service.
    for (const TOutMessage& m : server.Push(session)) Append(&further.answers, Bytes(m));
    Write("server_requests", "accounts-series-pages", further.requests);
    Write("data_service", "after-startup", further.answers);

    // One message of each type for the codecs, and each request alone for the server.
    std::set<uint16_t> types;
    // A set of types gives wire_codecs one answer per type across both phases. Request files and
    // data_service answer files are written for every phase, so a type seen in both ends up with
    // the later phase's message.
    for (const TTraffic* t : {&startup, &further}) {
        for (const auto& [type, bytes] : t->firstRequest) {
            Write("wire_codecs", Hex(type) + "-request", bytes);
            Write("server_requests", Hex(type), bytes);
        }
        for (const auto& [type, bytes] : t->firstAnswer) {
            if (types.insert(type).second) Write("wire_codecs", Hex(type) + "-answer", bytes);
            Write("data_service", Hex(type), bytes);
        }
    }

    // Streams for the network library: a few whole answers in several piece sizes, a
    // message left unfinished, and a header beyond the limit.
    TBytes stream;
    // Concatenates whole answers, in type order, while the stream stays under 4096 bytes.
    for (const auto& [type, bytes] : further.firstAnswer) {
        if (stream.size() + bytes.size() < 4096) Append(&stream, bytes);
    }
    // Each stream opens with one piece-size byte, 0, 1, 7 or 200, and the same answers follow.
    for (uint8_t piece : {0, 1, 7, 200}) {
        TBytes s{piece};
        Append(&s, stream);
        Write("net_framing", "answers-" + std::to_string(piece), s);
    }
    // A K-line message with a 100-byte body, cut 40 bytes short.
    TBytes unfinished{0};
    Append(&unfinished, BuildMessage(msg::kKLine, 0, 1, TBytes(100, 1)));
    unfinished.resize(unfinished.size() - 40);
    Write("net_framing", "unfinished", unfinished);
    // Opens with the byte 0x83, then a whole empty message, then a lone header that declares
    // kMaxMessageBody + 1 body bytes.
    TBytes oversized{0x83};
    Append(&oversized, BuildMessage(msg::kTypeXml, 0, 1, {}));
    TCMDHEAD huge{msg::kMktDyna, 0, kMaxMessageBody + 1, 0};
    oversized.insert(oversized.end(), reinterpret_cast<uint8_t*>(&huge),
                     reinterpret_cast<uint8_t*>(&huge) + sizeof huge);
    Write("net_framing", "oversized", oversized);

    // The files the service wrote, and the documents it read.
    const fs::path folder = service.ds().ProgramDir();
    // Each file seed is prefixed with a kind byte from 0 to 3, one per file format. Files the
    // service did not write are skipped.
    const std::pair<uint8_t, fs::path> files[] = {{0, folder / "marketbase.dat"},
                                                  {1, folder / "CD" / "SH.dat"},
                                                  {2, folder / "Finance" / "full.FIN"},
                                                  {3, folder / "Finance" / "full.PWR"}};
    for (const auto& [kind, path] : files) {
        if (!fs::exists(path)) continue;
        TBytes seed{kind};
        Append(&seed, ReadFile(path));
        Write("market_files", path.filename().string(), seed);
    }
    for (const fs::path& doc : {folder / "config.xml", folder / "custom.xml",
                                folder / "classdict.xml", folder / "CD" / "CodeCRCs.xml"}) {
        // Documents are written without a prefix, under their own file names.
        if (fs::exists(doc)) Write("xml_documents", doc.filename().string(), ReadFile(doc));
    }
    std::printf("seeds written under %s\n", g_root.c_str());
    return 0;
}
