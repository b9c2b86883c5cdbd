// The drawing store and its file: the bytes of known objects, every kind through a save and
// a load, cut and garbled files, merged and long keys, and when the file is read, written
// and set aside.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "DrawFixture.h"
#include "analysis/DrawCodec.h"
#include "analysis/DrawingDoc.h"
#include "core/AtomicFile.h"

namespace {

// Turns hex text into the byte vector that mEncode returns, so that expected files can be written
// as text.
std::vector<uint8_t> Hex(const char* hex) {
    const QByteArray b = QByteArray::fromHex(hex);
    return std::vector<uint8_t>(b.begin(), b.end());
}

// Builds one object's record as the file holds it: a kind byte, then whatever mSave writes.
// Objects are compared through these bytes instead of field by field.
std::vector<uint8_t> Record(const TDrawingObj& o) {
    TDrawWriter w;
    w.U8(o.mObjType);
    o.mSave(w);
    return std::move(w.Bytes());
}

// The records of every object of the store, in file order.
std::vector<std::vector<uint8_t>> Records(const TDODoc& store) {
    // Walks periods, then documents, then items. This is the order in which the records appear in
    // the encoded file.
    std::vector<std::vector<uint8_t>> out;
    for (const auto& l : store.Lists())
        for (const auto& d : l->Docs())
            for (const auto& o : d->Items()) out.push_back(Record(*o));
    return out;
}

std::unique_ptr<TDrawingObj> Obj(TDOType kind, double t1, float p1, double t2, float p2) {
    std::unique_ptr<TDrawingObj> o = mNewDO(kind);
    o->mmDateLeft = t1;
    o->msVertLeft = p1;
    o->mDateRight = t2;
    o->msVertRight = p2;
    return o;
}

// A store with one document holding `o` on the daily period.
TDODoc One(std::unique_ptr<TDrawingObj> o, const char* code = "SH600000") {
    TDODoc store("");
    store.mAddDocItem(7, std::make_unique<TDrawingDoc>(code))->mAddItem(std::move(o));
    return store;
}

// Every kind, with fields that differ from kind to kind, on two periods and three codes.
TDODoc EveryKind() {
    // Kinds are dealt out to the three documents in turn (i % 3). Two documents share period 7 and
    // the third is on period 0. Every field also depends on i, so a field read from the wrong
    // object or the wrong place shows up as a mismatch.
    TDODoc store("");
    TDrawingDoc* docs[] = {
        store.mAddDocItem(7, std::make_unique<TDrawingDoc>("SH600000")),
        store.mAddDocItem(7, std::make_unique<TDrawingDoc>("SZ000001")),
        store.mAddDocItem(0, std::make_unique<TDrawingDoc>("HKHSI")),
    };
    int i = 0;
    for (TDOType kind : AllKinds()) {
        // For i = 2 the left anchor is at 45002.25 and price 12.5, and the right anchor is at
        // 45005.5 and price -2.5.
        auto o = Obj(kind, 45000.25 + i, 10.5f + i, 45003.5 + i, -1.25f * i);
        o->mColor = 0x00102030u + static_cast<uint32_t>(i);
        o->mLineStyle = static_cast<uint8_t>(i % 5);
        o->mLineWeight = i + 1;
        if (auto* a = dynamic_cast<TArrow*>(o.get())) a->mEdgeLen = 14 + i;
        if (auto* t = dynamic_cast<TTextBox*>(o.get())) {
            t->mText = QStringLiteral("支撑位 \U0001F600 support");
            t->mFontName = QStringLiteral("宋体");
            t->mFontSize = 12;
            t->mCharset = 134;
            t->miBmpHeight = 17;
            t->miBmpWidth = 120;
        }
        docs[i % 3]->mAddItem(std::move(o));
        ++i;
    }
    return store;
}

TEST(DrawingFileTest, AnEmptyStoreIsTheSignatureAndNoPeriods) {
    TDODoc store("");
    // The sixteen bytes are the twelve-byte signature followed by a period count of zero.
    EXPECT_EQ(store.mEncode(), Hex("5a0054004f0043004600470000000000"));
}

TEST(DrawingFileTest, GoldenBytesOfATrendLineAnArrowAndAText) {
    // head is the prefix shared by the three single-object files, ending at the object count. Each
    // expect string appends one record after it.
    const char* head =
        "5a0054004f004300460047000100000007000000010000005300480036003000"
        "300030003000300001000000";
    auto line = Obj(tdtLine, 45418.0, 10.5f, 45425.0, 11.25f);
    std::string expect = std::string(head) +
                         "01ffff0000000100000000000000402de64000002841"
                         "00000000202ee64000003441";
    EXPECT_EQ(One(std::move(line)).mEncode(), Hex(expect.c_str()));
    // The size checks catch an expected string that was mistyped by a digit, which the byte
    // comparison alone would report less clearly.
    EXPECT_EQ(Hex(expect.c_str()).size(), 78u);

    auto arrow = Obj(tdtArwUp, 45418.0, 10.5f, 45418.0, 10.5f);
    arrow->mColor = kDrawRed;
    expect = std::string(head) +
             "08ff000000000100000000000000402de6400000284100000000402de640000028410e000000";
    EXPECT_EQ(One(std::move(arrow)).mEncode(), Hex(expect.c_str()));
    EXPECT_EQ(Hex(expect.c_str()).size(), 82u);

    auto text = Obj(tdtText, 45418.0, 10.5f, 45419.0, 10.25f);
    auto* box = static_cast<TTextBox*>(text.get());
    box->mText = QStringLiteral("突破");
    box->mFontName = QStringLiteral("宋体");
    box->mFontSize = 10;
    box->miBmpHeight = 17;
    box->miBmpWidth = 30;
    // The runs of '0' characters stand for zero bytes, 116 and then 8, placed between the text
    // parts of the record.
    expect = std::string(head) +
             "05ffff0000000100000000000000402de6400000284100000000602de64000002441"
             "817a3478" +
             std::string(2 * 116, '0') + "8b5b534f" + std::string(2 * 8, '0') +
             "0a00000000110000001e000000";
    EXPECT_EQ(One(std::move(text)).mEncode(), Hex(expect.c_str()));
    EXPECT_EQ(Hex(expect.c_str()).size(), 223u);
}

TEST(DrawingFileTest, EveryKindComesBackAsItWasSaved) {
    const TDODoc store = EveryKind();
    const std::vector<uint8_t> bytes = store.mEncode();
    TDODoc back("");
    // A full round trip: every record matches, re-encoding gives the same bytes, and each code
    // stays on its own period. HKHSI is found on period 0 only.
    ASSERT_TRUE(back.mDecode(bytes.data(), bytes.size()).ok());
    EXPECT_EQ(back.ObjectCount(), AllKinds().size());
    EXPECT_EQ(Records(back), Records(store));
    EXPECT_EQ(back.mEncode(), bytes);
    ASSERT_NE(back.mFindDrawingDoc("HKHSI", 0), nullptr);
    EXPECT_EQ(back.mFindDrawingDoc("HKHSI", 7), nullptr);
    const TDrawingDoc* sh = back.mFindDrawingDoc("SH600000", 7);
    ASSERT_NE(sh, nullptr);
    EXPECT_EQ(sh->Item(0)->mObjType, AllKinds()[0]);
    for (const auto& o : back.mFindDrawingDoc("SZ000001", 7)->Items()) {
        if (auto* t = dynamic_cast<TTextBox*>(o.get())) {
            EXPECT_EQ(t->mText, QStringLiteral("支撑位 \U0001F600 support"));
            EXPECT_EQ(t->mFontName, QStringLiteral("宋体"));
            EXPECT_EQ(t->mCharset, 134);
        }
    }
}

// The 59 x's plus the two UTF-16 units of the emoji make 61 units, one more than 60. The emoji is
// dropped whole rather than keeping half of its surrogate pair, and "yz" goes with it.
TEST(DrawingFileTest, ALongTextIsCutToSixtyUnitsWithoutSplittingACharacter) {
    auto text = Obj(tdtText, 45418.0, 10.5f, 45418.0, 10.5f);
    static_cast<TTextBox*>(text.get())->mText = QString(59, u'x') + QStringLiteral("\U0001F600yz");
    const std::vector<uint8_t> bytes = One(std::move(text)).mEncode();
    TDODoc back("");
    ASSERT_TRUE(back.mDecode(bytes.data(), bytes.size()).ok());
    EXPECT_EQ(static_cast<TTextBox*>(back.mFindDrawingDoc("SH600000", 7)->Item(0))->mText,
              QString(59, u'x'));
}

TEST(DrawingFileTest, EveryCutKeepsTheWholeObjectsBeforeIt) {
    const TDODoc store = EveryKind();
    const std::vector<uint8_t> bytes = store.mEncode();
    const auto all = Records(store);
    // Every prefix length is decoded. An empty input is an empty store and decodes cleanly. Every
    // other prefix must report Corruption, yet keep only records that match ones from the
    // original.
    for (size_t n = 0; n < bytes.size(); ++n) {
        TDODoc back("");
        const TStatus st = back.mDecode(bytes.data(), n);
        if (n == 0) {
            EXPECT_TRUE(st.ok());
            continue;
        }
        EXPECT_EQ(st.kind(), TStatus::Kind::Corruption) << n;
        // What was read is a run of whole records of the original, each with its own
        // document (documents are written one after another).
        const auto kept = Records(back);
        for (const auto& r : kept)
            EXPECT_NE(std::find(all.begin(), all.end(), r), all.end()) << "cut at " << n;
        EXPECT_LE(kept.size(), all.size());
    }
}

TEST(DrawingFileTest, RandomBytesNeverCrashOrFloodMemory) {
    // The fixed seed makes the 3000 rounds repeat exactly, so a failure can be reproduced. round %
    // 3 cycles through the three kinds of input.
    QRandomGenerator gen(2024);
    const std::vector<uint8_t> good = EveryKind().mEncode();
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> bytes;
        const int mode = round % 3;
        if (mode == 0) {
            // Noise.
            bytes.resize(gen.bounded(300));
            for (uint8_t& b : bytes) b = static_cast<uint8_t>(gen.bounded(256));
        } else if (mode == 1) {
            // The signature, then noise: counts read from garbage.
            bytes.assign(good.begin(), good.begin() + 12);
            const int more = gen.bounded(600);
            for (int i = 0; i < more; ++i) bytes.push_back(static_cast<uint8_t>(gen.bounded(256)));
        } else {
            // A good file with a few bytes changed.
            bytes = good;
            for (int i = 0; i < 4; ++i)
                bytes[gen.bounded(static_cast<quint32>(bytes.size()))] =
                    static_cast<uint8_t>(gen.bounded(256));
        }
        TDODoc back("");
        // Most of these fail to decode; what matters is what is kept.
        (void)back.mDecode(bytes.data(), bytes.size());
        // Each kept object must have cost at least 34 bytes of input. A forged count therefore
        // cannot create objects out of nothing: 300 bytes of noise can yield at most 8 objects.
        // The encode that follows exercises whatever was kept.
        EXPECT_LE(back.ObjectCount() * 34, bytes.size());
        back.mEncode();
    }
}

TEST(DrawingFileTest, CountsBeyondTheBytesLeftAreRefused) {
    struct Case {
        const char* hex;
        const char* what;
    } cases[] = {
        {"5a0054004f0043004600470000000080", "negative period count"},
        {"5a0054004f00430046004700ffffff7f", "huge period count"},
        {"5a0054004f004300460047000100000007000000ffffff7f", "huge document count"},
        {"5a0054004f0043004600470001000000070000000100000053004800360030003000300030003000"
         "ffffff7f",
         "huge object count"},
        {"5a0054004f0043004600470001000000070000000100000053004800360030003000300030003000"
         "01000000"
         "04"
         "000000000000000000000000000000000000000000000000000000000000000000",
         "kind 4 has no object"},
        {"5a0054004f0043004600480000000000", "signature"},
        {"5a0054004f0043004600470000000000ff", "a byte after the last period"},
    };
    // Each of these files must be refused without keeping a single object. This includes the case
    // where a count larger than the bytes left would otherwise be used for a reservation or a
    // loop.
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = Hex(c.hex);
        TDODoc back("");
        EXPECT_EQ(back.mDecode(bytes.data(), bytes.size()).kind(), TStatus::Kind::Corruption)
            << c.what;
        EXPECT_EQ(back.ObjectCount(), 0u) << c.what;
    }
}

TEST(DrawingFileTest, AnUnknownKindKeepsWhatCameBeforeIt) {
    TDODoc store("");
    store.mAddDocItem(7, std::make_unique<TDrawingDoc>("SH600000"))
        ->mAddItem(Obj(tdtLine, 45000, 10, 45005, 11));
    TDrawingDoc* week = store.mAddDocItem(8, std::make_unique<TDrawingDoc>("SH600000"));
    week->mAddItem(Obj(tdtRect, 45000, 10, 45005, 11));
    week->mAddItem(Obj(tdtEndLine, 45000, 10, 45005, 11));
    std::vector<uint8_t> bytes = store.mEncode();
    // The weekly segment's kind becomes 4, which has no layout.
    bytes[bytes.size() - 34] = 4;
    TDODoc back("");
    EXPECT_EQ(back.mDecode(bytes.data(), bytes.size()).kind(), TStatus::Kind::Corruption);
    EXPECT_EQ(back.mFindDrawingDoc("SH600000", 7)->Count(), 1);
    EXPECT_EQ(back.mFindDrawingDoc("SH600000", 8)->Count(), 1);
}

TEST(DrawingFileTest, RepeatedPeriodsAndCodesAreMerged) {
    TDODoc store("");
    store.mAddDocItem(7, std::make_unique<TDrawingDoc>("SH600000"))
        ->mAddItem(Obj(tdtLine, 45000, 10, 45005, 11));
    std::vector<uint8_t> once = store.mEncode();
    // The same period block twice, the second with a rectangle.
    TDODoc second("");
    second.mAddDocItem(7, std::make_unique<TDrawingDoc>("SH600000"))
        ->mAddItem(Obj(tdtRect, 45000, 10, 45005, 11));
    const std::vector<uint8_t> more = second.mEncode();
    std::vector<uint8_t> bytes(once.begin(), once.end());
    // Byte 12 is the period count that follows the twelve-byte signature. Setting it to 2 makes
    // the decoder read the appended block as a second period.
    bytes[12] = 2;
    // Skips the second file's signature and count, the sixteen bytes an empty store takes, and
    // appends only its single period block. Both blocks are period 7 and SH600000, so the decoder
    // merges them into one list and one document.
    bytes.insert(bytes.end(), more.begin() + 16, more.end());
    TDODoc back("");
    ASSERT_TRUE(back.mDecode(bytes.data(), bytes.size()).ok());
    ASSERT_EQ(back.Lists().size(), 1u);
    ASSERT_EQ(back.Lists()[0]->Docs().size(), 1u);
    const TDrawingDoc* doc = back.mFindDrawingDoc("SH600000", 7);
    ASSERT_EQ(doc->Count(), 2);
    EXPECT_EQ(doc->Item(0)->mObjType, tdtLine);
    EXPECT_EQ(doc->Item(1)->mObjType, tdtRect);
}

TEST(DrawingFileTest, CodesArePaddedAndLongCodesStayInMemory) {
    TDODoc store("");
    store.mAddDocItem(7, std::make_unique<TDrawingDoc>("HKHSI"))
        ->mAddItem(Obj(tdtLine, 45000, 10, 45005, 11));
    // Cut to the field, this code would read back as SH600000's.
    store.mAddDocItem(7, std::make_unique<TDrawingDoc>("SH6000001"))
        ->mAddItem(Obj(tdtRect, 45000, 10, 45005, 11));
    store.mAddDocItem(7, std::make_unique<TDrawingDoc>("SH600000"))
        ->mAddItem(Obj(tdtEndLine, 45000, 10, 45005, 11));
    const std::vector<uint8_t> bytes = store.mEncode();
    const std::vector<uint8_t> hk = Hex("48004b00480053004900000000000000");
    // Finding "HKHSI" followed by zero bytes shows that short codes are padded out to the field
    // width.
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), hk.begin(), hk.end()), bytes.end());
    TDODoc back("");
    ASSERT_TRUE(back.mDecode(bytes.data(), bytes.size()).ok());
    ASSERT_NE(back.mFindDrawingDoc("HKHSI", 7), nullptr);
    // The nine-character code is not written to the file. After decoding, SH600000 therefore holds
    // only its own end line and not the rectangle.
    EXPECT_EQ(back.mFindDrawingDoc("SH6000001", 7), nullptr);
    ASSERT_EQ(back.mFindDrawingDoc("SH600000", 7)->Count(), 1);
    EXPECT_EQ(back.mFindDrawingDoc("SH600000", 7)->Item(0)->mObjType, tdtEndLine);
    // The long code's drawings are still there for this run.
    EXPECT_EQ(store.mFindDrawingDoc("SH6000001", 7)->Count(), 1);
}

// path is the drawing file inside a fresh temporary directory. Read returns an empty vector when
// the file cannot be read, so comparisons fail plainly. Write creates the CFG folder first and
// writes atomically.
class DrawingStoreFileTest : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    std::string path = DrawingFilePath(dir.path().toStdString());

    static std::vector<uint8_t> Read(const std::string& p) {
        std::vector<uint8_t> b;
        if (!ReadWholeFile(p, &b).ok()) b.clear();
        return b;
    }
    void Write(const std::vector<uint8_t>& b) {
        ASSERT_TRUE(EnsureDirectory(dir.path().toStdString() + "/CFG").ok());
        ASSERT_TRUE(WriteFileAtomic(path, b).ok());
    }
};

TEST_F(DrawingStoreFileTest, SavedDrawingsComeBackInTheNextRun) {
    EXPECT_EQ(path, dir.path().toStdString() + "/CFG/ztocfg.dat");
    {
        TDODoc store(path);
        EXPECT_TRUE(store.mLoadFromFile().ok());  // no file yet
        store.mAddDocItem(7, std::make_unique<TDrawingDoc>("SH600000"))
            ->mAddItem(Obj(tdtLine, 45000, 10, 45005, 11));
        ASSERT_TRUE(store.mSaveToFile().ok());
    }
    TDODoc next(path);
    ASSERT_TRUE(next.mLoadFromFile().ok());
    ASSERT_NE(next.mFindDrawingDoc("SH600000", 7), nullptr);
    EXPECT_EQ(next.mFindDrawingDoc("SH600000", 8), nullptr);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path + ".bad")));
}

TEST_F(DrawingStoreFileTest, NothingIsSavedBeforeALoadAndTheFileIsReadOnce) {
    const std::vector<uint8_t> old = One(Obj(tdtLine, 45000, 10, 45005, 11)).mEncode();
    Write(old);
    TDODoc store(path);
    // A store that has not loaded refuses to save with Unavailable and leaves the file untouched.
    // An unloaded store therefore cannot overwrite drawings it never read.
    EXPECT_EQ(store.mSaveToFile().kind(), TStatus::Kind::Unavailable);
    EXPECT_EQ(Read(path), old);
    ASSERT_TRUE(store.mLoadFromFile().ok());
    EXPECT_EQ(store.ObjectCount(), 1u);
    // A second load reads nothing more.
    EXPECT_TRUE(store.mLoadFromFile().ok());
    EXPECT_EQ(store.ObjectCount(), 1u);
    // The second load kept the count at 1, so the save writes back exactly the old bytes.
    ASSERT_TRUE(store.mSaveToFile().ok());
    EXPECT_EQ(Read(path), old);
}

TEST_F(DrawingStoreFileTest, ADamagedFileKeepsWhatWasReadAndIsSetAsideBeforeTheNextSave) {
    TDODoc full("");
    TDrawingDoc* doc = full.mAddDocItem(7, std::make_unique<TDrawingDoc>("SH600000"));
    doc->mAddItem(Obj(tdtLine, 45000, 10, 45005, 11));
    doc->mAddItem(Obj(tdtRect, 45000, 10, 45005, 11));
    std::vector<uint8_t> damaged = full.mEncode();
    // Removing the last 10 bytes cuts into the rectangle's record. The line before it is read
    // whole and kept.
    damaged.resize(damaged.size() - 10);  // the rectangle is cut short
    Write(damaged);
    TDODoc store(path);
    EXPECT_EQ(store.mLoadFromFile().kind(), TStatus::Kind::Corruption);
    EXPECT_EQ(store.ObjectCount(), 1u);
    EXPECT_TRUE(store.SetAsidePending());
    // This first save after a damaged load copies the damaged bytes to the .bad file and then
    // writes the one-line store.
    ASSERT_TRUE(store.mSaveToFile().ok());
    EXPECT_EQ(Read(path + ".bad"), damaged);
    TDODoc next(path);
    ASSERT_TRUE(next.mLoadFromFile().ok());
    EXPECT_EQ(next.ObjectCount(), 1u);
    // Set aside once: the next save only writes.
    ASSERT_TRUE(store.mSaveToFile().ok());
    EXPECT_EQ(Read(path + ".bad"), damaged);
}

TEST_F(DrawingStoreFileTest, AForeignOrEmptyFile) {
    // Not a drawing file: nothing is read, and it is kept aside rather than overwritten.
    const std::vector<uint8_t> foreign = {'h', 'e', 'l', 'l', 'o'};
    Write(foreign);
    TDODoc store(path);
    EXPECT_FALSE(store.mLoadFromFile().ok());
    EXPECT_EQ(store.ObjectCount(), 0u);
    ASSERT_TRUE(store.mSaveToFile().ok());
    EXPECT_EQ(Read(path + ".bad"), foreign);
    // The 16 bytes are an empty store: signature and a period count of zero.
    EXPECT_EQ(Read(path).size(), 16u);
    // An empty file is an empty store, replaced without being set aside.
    QFile::remove(QString::fromStdString(path + ".bad"));
    Write({});
    TDODoc empty(path);
    EXPECT_TRUE(empty.mLoadFromFile().ok());
    ASSERT_TRUE(empty.mSaveToFile().ok());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path + ".bad")));
}

TEST_F(DrawingStoreFileTest, AFileThatCannotBeReadIsSetAsideNotReplaced) {
    // A folder where the file should be: it cannot be read as a file.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(path)));
    TDODoc store(path);
    EXPECT_EQ(store.mLoadFromFile().kind(), TStatus::Kind::IOError);
    store.mAddDocItem(7, std::make_unique<TDrawingDoc>("SH600000"))
        ->mAddItem(Obj(tdtLine, 45000, 10, 45005, 11));
    ASSERT_TRUE(store.mSaveToFile().ok());
    EXPECT_TRUE(QFileInfo(QString::fromStdString(path + ".bad")).isDir());
    // After the directory is moved to .bad, the new file is the single-line store: 78 bytes, the
    // same size as the golden trend-line file.
    EXPECT_EQ(Read(path).size(), 78u);
}

// A process saving the drawings is killed with SIGKILL at some point of a save: the file is
// then the old one or the new one, whole, and the next run reads it.
TEST_F(DrawingStoreFileTest, AWriterKilledDuringASaveLeavesTheOldFileOrTheNewOneWhole) {
    const std::vector<uint8_t> old = EveryKind().mEncode();
    // Enough objects that a save takes a while.
    TDODoc big("");
    TDrawingDoc* doc = big.mAddDocItem(7, std::make_unique<TDrawingDoc>("SZ000002"));
    for (int i = 0; i < 20000; ++i)
        doc->mAddItem(Obj(i % 2 ? tdtLine : tdtRect, 45000 + i, 10, 45005 + i, 11));
    const std::vector<uint8_t> more = big.mEncode();
    TDODoc expected("");
    // The child builds its store by loading the old file and then decoding more. Decoding both
    // here into expected yields the exact bytes its save writes, which is the only acceptable new
    // file.
    ASSERT_TRUE(expected.mDecode(old.data(), old.size()).ok());
    ASSERT_TRUE(expected.mDecode(more.data(), more.size()).ok());
    const std::vector<uint8_t> updated = expected.mEncode();

    for (int trial = 0; trial < 4; ++trial) {
        Write(old);
        // The child writes one byte just before each save. The parent reads trial + 1 bytes and
        // then kills the child, so trial 0 kills during or right after the first save, and trial 3
        // around the fourth.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Loads the old file, adds the new drawings and saves until it is killed, telling
            // the parent as each save starts.
            ::close(ready[0]);
            TDODoc store(path);
            if (!store.mLoadFromFile().ok() || !store.mDecode(more.data(), more.size()).ok())
                ::_exit(1);
            for (;;) {
                const char c = 's';
                if (::write(ready[1], &c, 1) != 1 || !store.mSaveToFile().ok()) ::_exit(1);
            }
        }
        ::close(ready[1]);
        // Killed as its first save starts, then as later ones do.
        char c = 0;
        for (int started = 0; started <= trial; ++started) ASSERT_EQ(::read(ready[0], &c, 1), 1);
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ::close(ready[0]);
        // Confirms the child died from the kill and not from its own _exit(1) after a failed load
        // or save.
        EXPECT_TRUE(WIFSIGNALED(status)) << "the writer failed by itself";
        const std::vector<uint8_t> now = Read(path);
        EXPECT_TRUE(now == old || now == updated) << "trial " << trial << ": " << now.size();
        TDODoc next(path);
        EXPECT_TRUE(next.mLoadFromFile().ok()) << "trial " << trial;
    }
}

}  // namespace
