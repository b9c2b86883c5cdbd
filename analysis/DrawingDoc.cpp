// The drawing store in memory: documents, periods and their look-ups.
#include "DrawingDoc.h"

#include <algorithm>

#include "core/AtomicFile.h"

// ---- TDrawingDoc ----

int TDrawingDoc::IndexOf(const TDrawingObj* o) const {
    // Compares by pointer identity with a linear scan; answers -1 for any object this document
    // does not hold, null included.
    for (size_t i = 0; i < mItems.size(); ++i)
        if (mItems[i].get() == o) return static_cast<int>(i);
    return -1;
}

std::unique_ptr<TDrawingObj> TDrawingDoc::mCreateDO(int kind, const TASCoordMap& m, QPoint pt,
                                                    int32_t width, uint8_t style, uint32_t colour) {
    std::unique_ptr<TDrawingObj> o = mNewDO(kind);
    // When the kind has no object or mSetObjAttr refuses the point, the half-made object is freed
    // here by its unique_ptr, so callers get nullptr and nothing to release.
    if (o == nullptr || !o->mSetObjAttr(m, pt, colour, style, width)) return nullptr;
    return o;
}

int TDrawingDoc::mAddItem(std::unique_ptr<TDrawingObj> o) {
    mItems.push_back(std::move(o));
    // The index holds only until the next removal, since erase shifts every later item down by
    // one.
    return static_cast<int>(mItems.size()) - 1;
}

void TDrawingDoc::mRemoveItem(int index) {
    // An index out of range does nothing, so a stale index from a caller is harmless.
    if (index < 0 || index >= Count()) return;
    mItems.erase(mItems.begin() + index);
}

std::unique_ptr<TDrawingObj> TDrawingDoc::mRemove(const TDrawingObj* o) {
    const int i = IndexOf(o);
    if (i < 0) return nullptr;
    // The object is moved out before the erase; erasing first would destroy it along with its
    // slot.
    std::unique_ptr<TDrawingObj> out = std::move(mItems[static_cast<size_t>(i)]);
    mItems.erase(mItems.begin() + i);
    return out;
}

void TDrawingDoc::mClear() {
    mItems.clear();
}

TDrawingObj* TDrawingDoc::mPickSearch(const TASCoordMap& m, QPoint pt, int* index) const {
    for (size_t i = 0; i < mItems.size(); ++i) {
        // Creation order decides overlaps: with objects 0 and 1 both under pt, object 0 is
        // returned.
        if (mItems[i]->mPickTest(m, pt)) {
            if (index != nullptr) *index = static_cast<int>(i);
            return mItems[i].get();
        }
    }
    // Sets -1 even on a miss, so callers may read the index without checking the result.
    if (index != nullptr) *index = -1;
    return nullptr;
}

// ---- TDODocList ----

TDrawingDoc* TDODocList::mFindDrawingDoc(std::string_view code) const {
    for (const auto& d : mDocs)
        if (d->mstrCmdtCode == code) return d.get();
    return nullptr;
}

TDrawingDoc* TDODocList::mAddItem(std::unique_ptr<TDrawingDoc> doc) {
    // Appends without checking for a repeated code; callers look the code up first.
    mDocs.push_back(std::move(doc));
    return mDocs.back().get();
}

std::unique_ptr<TDrawingDoc> TDODocList::mRemoveItem(const TDrawingDoc* doc) {
    for (auto it = mDocs.begin(); it != mDocs.end(); ++it) {
        if (it->get() != doc) continue;
        // Moved out before the erase, for the same reason as in TDrawingDoc::mRemove.
        std::unique_ptr<TDrawingDoc> out = std::move(*it);
        mDocs.erase(it);
        return out;
    }
    return nullptr;
}

// ---- TDODoc ----

TDODoc::TDODoc(std::string path) : mPath(std::move(path)) {}

size_t TDODoc::ObjectCount() const {
    size_t n = 0;
    for (const auto& l : mLists)
        for (const auto& d : l->Docs()) n += d->Items().size();
    return n;
}

TDODocList* TDODoc::mFindList(uint8_t kType) const {
    for (const auto& l : mLists)
        if (l->mAsTmType == kType) return l.get();
    return nullptr;
}

TDODocList* TDODoc::mListFor(uint8_t kType) {
    if (TDODocList* l = mFindList(kType)) return l;
    // A period is added only on first use, so lists stay in order of first use.
    mLists.push_back(std::make_unique<TDODocList>(kType));
    return mLists.back().get();
}

TDrawingDoc* TDODoc::mAddDocItem(uint8_t kType, std::unique_ptr<TDrawingDoc> doc) {
    return mListFor(kType)->mAddItem(std::move(doc));
}

std::unique_ptr<TDrawingDoc> TDODoc::mRemoveDocItem(uint8_t kType, const TDrawingDoc* doc) {
    // Uses mFindList, not mListFor, so a removal never creates an empty list.
    TDODocList* l = mFindList(kType);
    return l != nullptr ? l->mRemoveItem(doc) : nullptr;
}

TDrawingDoc* TDODoc::mFindDrawingDoc(std::string_view code, uint8_t kType) const {
    const TDODocList* l = mFindList(kType);
    return l != nullptr ? l->mFindDrawingDoc(code) : nullptr;
}

std::string DrawingFilePath(std::string_view programDir) {
    return JoinPath(JoinPath(programDir, "CFG"), "ztocfg.dat");
}
