// Damaged files in the program folder, started against a running zentaro-server: a damaged
// cache loads nothing wrong, the start-up completes with the same market as over a sound
// folder and the file is whole again; a damaged user or configuration document stops the
// start with an error that names it and is left as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "ServerFixture.h"

namespace {

using TBytes = std::vector<uint8_t>;

struct TDamage {
    const char* name;
    std::function<TBytes(TBytes)> apply;
};

const TDamage kTruncated{"cut in half", [](TBytes b) {
                             b.resize(b.size() / 2);
                             return b;
                         }};
const TDamage kLastRecordCut{"last record cut", [](TBytes b) {
                                 b.resize(b.size() - 5);
                                 return b;
                             }};
const TDamage kHeaderOnly{"header only", [](TBytes b) {
                              b.resize(8);
                              return b;
                          }};
const TDamage kEmpty{"empty", [](TBytes) { return TBytes{}; }};
const TDamage kFirstMagic{"first magic wrong", [](TBytes b) {
                              for (size_t i = 0; i < 4; ++i) b[i] ^= 0x5A;
                              return b;
                          }};
const TDamage kSecondMagic{"second magic wrong", [](TBytes b) {
                               for (size_t i = 4; i < 8; ++i) b[i] ^= 0x5A;
                               return b;
                           }};
const TDamage kGarbage{"garbage of the same length", [](TBytes b) {
                           uint32_t x = 0x9E3779B9;
                           for (uint8_t& c : b) {
                               x = x * 1664525u + 1013904223u;
                               c = static_cast<uint8_t>(x >> 24);
                           }
                           return b;
                       }};
// The marks of the files the start-up asks for (the ticker's is asked later).
const TDamage kMarksNotNumbers{
    "marks that are not numbers", [](TBytes b) {
        std::string text(b.begin(), b.end());
        for (const char* mark : {"TypeXmlCRC", "MarketBaseCRC", "FinanceCRC", "PowerCRC"}) {
            const std::string head = std::string("<") + mark + " value=\"";
            const size_t at = text.find(head) + head.size();
            text.replace(at, text.find('"', at) - at, "x1");
        }
        return TBytes(text.begin(), text.end());
    }};

struct TCase {
    std::string file;
    const TDamage* damage;
};

class MarketFilesServerTest : public ServerFixture {
  protected:
    // A history from June holds published reports and rights events, so the finance and
    // price-adjustment files are not empty.
    static void SetUpTestSuite() { StartServer({"--history-start", "20260601"}); }
    bool StartsTerminal() const override { return false; }

    // A copy of `from`, with one file damaged when a case is given.
    static void Copy(const std::string& from, const TTempProgramDir& to, const TCase* c = nullptr) {
        std::filesystem::copy(from, to.path(),
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        if (c != nullptr) to.Write(c->file, c->damage->apply(ReadBytes(to.File(c->file))));
    }
};

TEST_F(MarketFilesServerTest, DamagedCachesLoadNothingWrongAndAreWrittenWholeAgain) {
    // A folder after a first start, and the market a start over it builds.
    TTempProgramDir sound;
    {
        TNetTerminal& t = Open(sound.path());
        ASSERT_TRUE(t.Start());
        term_.reset();
    }
    TMarketShape reference;
    {
        TTempProgramDir copy(false);
        Copy(sound.path(), copy);
        TNetTerminal& t = Open(copy.path());
        ASSERT_TRUE(t.Start());
        reference = ShapeOf(t.ds());
        ASSERT_FALSE(reference.finance.empty());
        ASSERT_FALSE(reference.power.empty());
        term_.reset();
    }

    const std::vector<TCase> cases = {
        {"marketbase.dat", &kTruncated},
        {"marketbase.dat", &kGarbage},
        {"marketbase.dat", &kEmpty},
        {"classdict.xml", &kTruncated},
        {"classdict.xml", &kGarbage},
        {"CD/SH.dat", &kTruncated},
        {"CD/SH.dat", &kLastRecordCut},
        {"CD/SH.dat", &kGarbage},
        {"CD/SZ.dat", &kEmpty},
        {"CD/CodeCRCs.xml", &kGarbage},
        {"Finance/full.FIN", &kLastRecordCut},
        {"Finance/full.FIN", &kFirstMagic},
        {"Finance/full.FIN", &kGarbage},
        {"Finance/full.FIN", &kHeaderOnly},
        {"Finance/full.PWR", &kLastRecordCut},
        {"Finance/full.PWR", &kSecondMagic},
        {"Finance/full.PWR", &kGarbage},
        {"custom.xml", &kMarksNotNumbers},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.file + ", " + c.damage->name);
        TTempProgramDir dir(false);
        Copy(sound.path(), dir, &c);
        ASSERT_NE(ReadBytes(dir.File(c.file)), ReadBytes(sound.File(c.file)));
        TNetTerminal& t = Open(dir.path());
        ASSERT_TRUE(t.Start()) << std::hex << t.ds().miStatus();
        EXPECT_EQ(UniverseFault(t.ds()), "");
        EXPECT_EQ(ShapeDifference(ShapeOf(t.ds()), reference), "");
        term_.reset();
        EXPECT_EQ(ReadBytes(dir.File(c.file)), ReadBytes(sound.File(c.file)));
    }
}

TEST_F(MarketFilesServerTest, DamagedDocumentsStopTheStartAndAreKept) {
    const std::vector<TCase> cases = {
        {"config.xml", &kGarbage},
        {"custom.xml", &kTruncated},
        {"CFG/catalog.dat", &kTruncated},
        {"CFG/PreAlert.dat", &kGarbage},
    };
    TTempProgramDir installed;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.file + ", " + c.damage->name);
        TTempProgramDir dir(false);
        Copy(installed.path(), dir, &c);
        const TBytes damaged = ReadBytes(dir.File(c.file));
        {
            TNetTerminal t(port(), TTerminalOptions{dir.path()});
            ASSERT_FALSE(t.status().ok());
            EXPECT_NE(t.status().ToString().find(c.file), std::string::npos)
                << t.status().ToString();
        }
        EXPECT_EQ(ReadBytes(dir.File(c.file)), damaged);
    }
}

}  // namespace
