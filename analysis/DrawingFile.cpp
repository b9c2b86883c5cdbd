// The drawing file "CFG/ztocfg.dat": the store's bytes and back, and its load and save. The
// layout (docs/drawing.md):
//   file     "ZTOCFG" (6 UTF-16LE units), period count (i32), periods
//   period   K-line type (i32, low byte kept), document count (i32), documents
//   document full code (8 UTF-16LE units, NUL-padded), object count (i32), objects
//   object   kind (u8), colour (u32), pen style (u8), pen width (i32), first anchor time
//            (f64) and price (f32), second anchor time (f64) and price (f32); then the edge
//            length (i32) of arrows and stars, the text fields of text boxes
// Counts are checked against the bytes left before anything is made for them.
#include <QString>
#include <cerrno>
#include <cstdio>

#include "DrawCodec.h"
#include "DrawingDoc.h"
#include "core/AtomicFile.h"

namespace {

constexpr char16_t kSignature[] = u"ZTOCFG";
constexpr size_t kSignatureUnits = 6;
constexpr size_t kCodeUnits = 8;
// The least bytes a block of each level takes, which bounds the counts read.
constexpr size_t kPeriodMin = 8;
constexpr size_t kDocMin = 2 * kCodeUnits + 4;
constexpr size_t kObjectMin = 1 + 33;

// The code as the file holds it; false when it cannot be read back as the same key (longer
// than the field, or holding a NUL).
bool FileCode(const std::string& code, std::u16string* out) {
    const QString q = QString::fromStdString(code);
    if (q.size() > static_cast<qsizetype>(kCodeUnits) || q.contains(QChar(u'\0'))) return false;
    out->assign(reinterpret_cast<const char16_t*>(q.utf16()), static_cast<size_t>(q.size()));
    return true;
}

std::string CodeOf(const std::u16string& units) {
    return QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size())).toStdString();
}

}  // namespace

std::vector<uint8_t> TDODoc::mEncode() const {
    TDrawWriter w;
    w.Bytes().reserve(16 + ObjectCount() * 40);
    w.U16s(std::u16string_view(kSignature), kSignatureUnits);
    w.I32(static_cast<int32_t>(mLists.size()));
    std::u16string code;
    for (const auto& l : mLists) {
        w.I32(l->mAsTmType);
        int32_t fit = 0;
        for (const auto& d : l->Docs()) fit += FileCode(d->mstrCmdtCode, &code) ? 1 : 0;
        w.I32(fit);
        for (const auto& d : l->Docs()) {
            // A code too long for the field would be cut and read back as another
            // security's: its drawings stay for this run only.
            if (!FileCode(d->mstrCmdtCode, &code)) continue;
            w.U16s(code, kCodeUnits);
            w.I32(d->Count());
            for (const auto& o : d->Items()) {
                w.U8(o->mObjType);
                o->mSave(w);
            }
        }
    }
    return std::move(w.Bytes());
}

namespace {

// How many blocks of at least `least` bytes to read for a count: all of them when the bytes
// left can hold them, else as many as they can (the file is cut or garbled: what can be
// read is kept, and nothing is made for bytes that are not there). A negative count reads
// none.
int32_t Readable(int32_t count, size_t least, const TDrawReader& r, bool* damaged) {
    const size_t room = r.Left() / least;
    if (count >= 0 && static_cast<size_t>(count) <= room) return count;
    *damaged = true;
    return count < 0 ? 0 : static_cast<int32_t>(room);
}

}  // namespace

TStatus TDODoc::mDecode(const uint8_t* data, size_t size) {
    if (size == 0) return TStatus::OK();
    TDrawReader r(data, size);
    if (r.U16s(kSignatureUnits) != kSignature || !r.ok())
        return TStatus::Corruption("not a drawing file");
    bool damaged = false;
    const int32_t periods = Readable(r.I32(), kPeriodMin, r, &damaged);
    if (!r.ok()) return TStatus::Corruption("cut short");
    for (int32_t p = 0; p < periods; ++p) {
        const auto kType = static_cast<uint8_t>(r.I32() & 0xFF);
        const int32_t docs = Readable(r.I32(), kDocMin, r, &damaged);
        if (!r.ok()) return TStatus::Corruption("cut short");
        // A period or a security the file repeats joins the one read before.
        TDODocList* list = mListFor(kType);
        for (int32_t d = 0; d < docs; ++d) {
            const std::string code = CodeOf(r.U16s(kCodeUnits));
            const int32_t objects = Readable(r.I32(), kObjectMin, r, &damaged);
            if (!r.ok()) return TStatus::Corruption("cut short");
            TDrawingDoc* doc = list->mFindDrawingDoc(code);
            if (doc == nullptr) doc = list->mAddItem(std::make_unique<TDrawingDoc>(code));
            for (int32_t o = 0; o < objects; ++o) {
                std::unique_ptr<TDrawingObj> obj = mNewDO(r.U8());
                if (!r.ok()) return TStatus::Corruption("cut short");
                // Without its kind's layout the rest of the file cannot be read.
                if (obj == nullptr) return TStatus::Corruption("unknown object kind");
                if (!obj->mLoad(r)) return TStatus::Corruption("cut short");
                doc->mAddItem(std::move(obj));
            }
        }
    }
    if (damaged) return TStatus::Corruption("a count beyond the bytes left");
    if (r.Left() > 0) return TStatus::Corruption("bytes after the last period");
    return TStatus::OK();
}

TStatus TDODoc::mLoadFromFile() {
    if (mLoadTried) return TStatus::OK();
    mLoadTried = true;
    std::vector<uint8_t> bytes;
    TStatus st = ReadWholeFile(mPath, &bytes);
    if (st.kind() == TStatus::Kind::NotFound) return TStatus::OK();
    if (st.ok()) st = mDecode(bytes.data(), bytes.size());
    if (!st.ok()) {
        // What was read stays; the file itself is kept aside rather than overwritten.
        mSetAside = true;
        // A block cut off before its first object leaves nothing worth keeping.
        for (const auto& l : mLists) {
            std::vector<const TDrawingDoc*> empty;
            for (const auto& d : l->Docs())
                if (d->Count() == 0) empty.push_back(d.get());
            for (const TDrawingDoc* d : empty) l->mRemoveItem(d);
        }
        std::erase_if(mLists, [](const auto& l) { return l->Docs().empty(); });
    }
    return st;
}

TStatus TDODoc::mSaveToFile() {
    if (!mLoadTried) return TStatus::Unavailable("drawings not loaded yet");
    if (mSetAside) {
        // Gone meanwhile is fine; anything else keeps the damaged file and the save waits.
        if (std::rename(mPath.c_str(), (mPath + ".bad").c_str()) != 0 && errno != ENOENT)
            return TStatus::IOError("cannot set aside the damaged " + mPath);
        mSetAside = false;
    }
    const size_t slash = mPath.find_last_of('/');
    if (slash != std::string::npos) {
        TStatus st = EnsureDirectory(mPath.substr(0, slash));
        if (!st.ok()) return st;
    }
    return WriteFileAtomic(mPath, mEncode());
}
