// TZBInterface: the process-wide indicator engine. It loads the indicator catalogue
// ("Formula/indicator.xml" below the program folder) once at start-up, answers lookups by
// name and index, and computes any catalogued indicator over a security's K-line bars.
//
// Created and loaded before the data service; read-only after loading, so the records it
// hands out stay valid until it is destroyed. Calculations reuse the engine's scratch
// series and are not re-entrant: one thread (the user interface's) at a time.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "IndValues.h"
#include "Indicator.h"
#include "core/BaseTypes.h"
#include "core/Status.h"

class TCommodity;
class TIndCalcContext;
class TXmlDocument;

class TZBInterface {
  public:
    using TTrace = std::function<void(std::string_view)>;

    // `program_dir` is the folder holding "Formula/"; `trace` receives one line per entry
    // the loader cut, repaired or refused (may be empty).
    explicit TZBInterface(std::string program_dir = {}, TTrace trace = {});
    ~TZBInterface();
    TZBInterface(const TZBInterface&) = delete;
    TZBInterface& operator=(const TZBInterface&) = delete;

    // Loads the catalogue file. A missing or unreadable file leaves the catalogue empty and
    // says why; a document without "inds" is an empty catalogue and not an error.
    TStatus mInitial();
    // Loads a catalogue held in memory instead (replaces any loaded one).
    TStatus mInitialFromText(std::string_view xml);

    int mCount() const { return static_cast<int>(list_.size()); }
    // The record at `index`, or nullptr past the end.
    PTIndicator mIndicator(int index) const;
    // Position of the first record named `name` (exact, case-sensitive), or kNoIndIndex.
    uint16_t mGetIndIndex(std::string_view name) const;
    // The first record named `name`, or nullptr (always for an empty name).
    PTIndicator mGetPIndByName(std::string_view name) const;
    // What the last load cut, repaired or refused, one line per problem.
    const std::vector<std::string>& mLoadProblems() const { return problems_; }

    // Computes indicator `index` over `bars` (n bars, oldest first) into `rows`: every row
    // the indicator's calculation writes gets a value (or marker) and a validity per bar.
    // `bars2`/`n2` is the market index's series that "飞龙在天" aligns with (else null, 0);
    // `k_type` is the K-line period slot. Does nothing for an index past the end, a
    // record that names no built-in calculation, no bars, or rows with room for fewer than
    // n bars; a row whose array is missing or of the other kind is left alone. `comm` and
    // `state` are the caller's and are not used by the calculations.
    void mGetIndValsEx(const TCommodity* comm, uint8_t k_type, uint16_t index,
                       const TKLineInfo* bars, int n, const TIndRows& rows, TValidState state,
                       const TKLineInfo* bars2, int n2);

  private:
    // Builds the records from a document that `loaded` says was read (or not).
    TStatus Build(const TStatus& loaded, const TXmlDocument& doc);

    std::string program_dir_;
    TTrace trace_;
    std::vector<std::unique_ptr<TIndicator>> list_;
    std::vector<std::string> problems_;
    std::unique_ptr<TIndCalcContext> calc_;
};
