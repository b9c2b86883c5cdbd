// The store of the user's drawings, kept per K-line period and per security for the whole
// run and in one file, "CFG/ztocfg.dat":
//   TDODoc       the store: one TDODocList per period, in order of first use
//   TDODocList   one period: one TDrawingDoc per security, in order of first drawing
//   TDrawingDoc  one security on one period: its objects in creation (and drawing) order
// Each level owns what it holds. The chart looks a document up before it creates one, so a
// list holds a code once and the store a period once; a file that repeats them is merged
// on loading.
//
// The file is read once per run (mLoadFromFile, at start, before any chart is shown) and
// written when the K-line view is left and at exit (mSaveToFile), never before a load was
// tried: a file that could not be read is not replaced by an empty store. A damaged file
// keeps what could be read and is renamed to "ztocfg.dat.bad" before the next save writes
// the store in its place. Saving writes a temporary file and renames it, so the old file
// stays whole until the new one is. The file's layout is in docs/drawing.md.
//
// Main thread only.
#pragma once

#include <QPoint>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "DrawingObj.h"
#include "core/Status.h"

class TDrawReader;
class TDrawWriter;

class TDrawingDoc {
  public:
    explicit TDrawingDoc(std::string code = {}) : mstrCmdtCode(std::move(code)) {}
    TDrawingDoc(const TDrawingDoc&) = delete;
    TDrawingDoc& operator=(const TDrawingDoc&) = delete;

    // The security's full code ("SH600000"), the document's key.
    std::string mstrCmdtCode;
    void mSetCmdtCode(std::string code) { mstrCmdtCode = std::move(code); }

    const std::vector<std::unique_ptr<TDrawingObj>>& Items() const { return mItems; }
    int Count() const { return static_cast<int>(mItems.size()); }
    TDrawingObj* Item(int i) const { return mItems[static_cast<size_t>(i)].get(); }
    int IndexOf(const TDrawingObj* o) const;

    // A new object of `kind` placed at `pt` with the pen, or nullptr when the kind has no
    // object or the point is not on a drawn bar. Not yet added.
    static std::unique_ptr<TDrawingObj> mCreateDO(int kind, const TASCoordMap& m, QPoint pt,
                                                  int32_t width, uint8_t style, uint32_t colour);
    // Appends; answers the index.
    int mAddItem(std::unique_ptr<TDrawingObj> o);
    // Frees the object at `index`.
    void mRemoveItem(int index);
    // Unlinks `o` and hands it back (nullptr when it is not here).
    std::unique_ptr<TDrawingObj> mRemove(const TDrawingObj* o);
    void mClear();
    // The first object, in creation order, that `pt` lies on; nullptr (index -1) when none.
    TDrawingObj* mPickSearch(const TASCoordMap& m, QPoint pt, int* index = nullptr) const;

  private:
    std::vector<std::unique_ptr<TDrawingObj>> mItems;
};

class TDODocList {
  public:
    explicit TDODocList(uint8_t kType) : mAsTmType(kType) {}
    TDODocList(const TDODocList&) = delete;
    TDODocList& operator=(const TDODocList&) = delete;

    const uint8_t mAsTmType;  // K-line period slot, 0 (one minute) to 9 (monthly)

    const std::vector<std::unique_ptr<TDrawingDoc>>& Docs() const { return mDocs; }
    // The document of exactly this code (case-sensitive), or nullptr.
    TDrawingDoc* mFindDrawingDoc(std::string_view code) const;
    TDrawingDoc* mAddItem(std::unique_ptr<TDrawingDoc> doc);
    std::unique_ptr<TDrawingDoc> mRemoveItem(const TDrawingDoc* doc);

  private:
    std::vector<std::unique_ptr<TDrawingDoc>> mDocs;
};

class TDODoc {
  public:
    // `path`: the drawing file, "CFG/ztocfg.dat" in the program's folder.
    explicit TDODoc(std::string path);
    TDODoc(const TDODoc&) = delete;
    TDODoc& operator=(const TDODoc&) = delete;
    TDODoc(TDODoc&&) = default;
    TDODoc& operator=(TDODoc&&) = default;

    const std::string& Path() const { return mPath; }
    const std::vector<std::unique_ptr<TDODocList>>& Lists() const { return mLists; }
    // Objects held in all documents.
    size_t ObjectCount() const;

    // Appends the document to its period's list (made when there is none); answers it.
    TDrawingDoc* mAddDocItem(uint8_t kType, std::unique_ptr<TDrawingDoc> doc);
    // Unlinks the document from its period's list (the list stays) and hands it back.
    std::unique_ptr<TDrawingDoc> mRemoveDocItem(uint8_t kType, const TDrawingDoc* doc);
    // The document of `code` on period `kType`, or nullptr.
    TDrawingDoc* mFindDrawingDoc(std::string_view code, uint8_t kType) const;
    TDODocList* mFindList(uint8_t kType) const;

    // Reads the file into the store, once per run (later calls do nothing and answer OK).
    // A missing or empty file is an empty store; a damaged one keeps what was read and is
    // Corruption.
    TStatus mLoadFromFile();
    // Writes the store; refused (Unavailable) until a load was tried. Documents whose code
    // does not fit the file's code field are kept for the run only.
    TStatus mSaveToFile();
    bool LoadTried() const { return mLoadTried; }
    // The damaged file will be set aside before the next save.
    bool SetAsidePending() const { return mSetAside; }

    // The file's bytes for the store, and the store from a file's bytes (merged into what
    // it holds). Corruption when the bytes end early or hold what no writer makes; what
    // was read before stays.
    std::vector<uint8_t> mEncode() const;
    TStatus mDecode(const uint8_t* data, size_t size);

  private:
    TDODocList* mListFor(uint8_t kType);

    std::string mPath;
    std::vector<std::unique_ptr<TDODocList>> mLists;
    bool mLoadTried = false;
    bool mSetAside = false;
};

// "CFG/ztocfg.dat" in `programDir`.
std::string DrawingFilePath(std::string_view programDir);
