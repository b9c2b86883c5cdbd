/*
 * Reads the indicator catalogue either from "Formula/indicator.xml" under the program folder or
 * from XML text in memory; both paths end in Build, which replaces the record list and the problem
 * list and passes each problem to the trace callback. Name lookups scan the list in order.
 * Calculations look the record up by index and hand it, the bars and the output rows to the shared
 * calculation context.
 */
#include "ZBInterface.h"

#include "IndCalc.h"
#include "IndCatalog.h"
#include "core/XmlDocument.h"

TZBInterface::TZBInterface(std::string program_dir, TTrace trace)
    : program_dir_(std::move(program_dir)),
      trace_(std::move(trace)),
      calc_(std::make_unique<TIndCalcContext>()) {}

TZBInterface::~TZBInterface() = default;

TStatus TZBInterface::mInitial() {
    std::string path = program_dir_;
    // The slash is added only when the folder is non-empty and lacks one, so an empty folder
    // yields the relative path "Formula/indicator.xml".
    if (!path.empty() && path.back() != '/') path += '/';
    path += "Formula/indicator.xml";
    TXmlDocument doc;
    const TStatus loaded = doc.Load(path);
    return Build(loaded, doc);
}

TStatus TZBInterface::mInitialFromText(std::string_view xml) {
    TXmlDocument doc;
    const TStatus loaded = doc.LoadText(xml, "indicator catalogue");
    return Build(loaded, doc);
}

TStatus TZBInterface::Build(const TStatus& loaded, const TXmlDocument& doc) {
    // Both lists are cleared before the load result is checked, so a failed reload leaves an empty
    // catalogue and no records from the previous load.
    list_.clear();
    problems_.clear();
    if (!loaded.ok()) {
        if (trace_) trace_("indicator catalogue not loaded: " + loaded.ToString());
        return loaded;
    }
    ReadIndCatalog(doc.root(), &list_, &problems_);
    if (trace_) {
        for (const std::string& p : problems_) trace_("indicator catalogue: " + p);
    }
    return TStatus::OK();
}

PTIndicator TZBInterface::mIndicator(int index) const {
    if (index < 0 || index >= mCount()) return nullptr;
    return list_[static_cast<size_t>(index)].get();
}

uint16_t TZBInterface::mGetIndIndex(std::string_view name) const {
    // The scan stops below kNoIndIndex, so no found position can equal the sentinel or be cut
    // short by the uint16_t cast. A record stored at or beyond that position cannot be found by
    // name.
    for (size_t i = 0; i < list_.size() && i < kNoIndIndex; ++i) {
        if (list_[i]->mstrIndName == name) return static_cast<uint16_t>(i);
    }
    return kNoIndIndex;
}

PTIndicator TZBInterface::mGetPIndByName(std::string_view name) const {
    if (name.empty()) return nullptr;
    const uint16_t i = mGetIndIndex(name);
    return i == kNoIndIndex ? nullptr : list_[i].get();
}

void TZBInterface::mGetIndValsEx(const TCommodity* /*comm*/, uint8_t k_type, uint16_t index,
                                 const TKLineInfo* bars, int n, const TIndRows& rows,
                                 TValidState /*state*/, const TKLineInfo* bars2, int n2) {
    const PTIndicator ind = mIndicator(index);
    // An index past the end does nothing, and the rows keep whatever they held.
    if (ind == nullptr) return;
    calc_->Run(*ind, k_type, bars, n, rows, bars2, n2);
}
