// TColumnModel: the quote board's columns, part of the lists family: the field catalogue of
// "config.xml" ("PLFields"), the default column set of each list kind ("PLDefFields") and
// of the special boards ("PLSpecFields"), and the user's column sets ("PLCusFields" of
// "custom.xml"), which the column menu edits.
//
// Main thread; owned by the lists family.
#pragma once

#include <array>
#include <cstdint>
#include <pugixml.hpp>
#include <vector>

#include "BaseTypes.h"
#include "Field.h"

class TConfigStore;

constexpr int kPLTabsKinds = 5;          // TListFieldsType values
constexpr int kPLKinds = pltConSel + 1;  // TPLType values

class TColumnModel {
  public:
    explicit TColumnModel(TConfigStore& config);
    TColumnModel(const TColumnModel&) = delete;
    TColumnModel& operator=(const TColumnModel&) = delete;

    // The catalogue, the default and special sets (at a reload of the local data).
    void mLoadDefaults();
    // The user's sets: the defaults, then what "custom.xml" keeps.
    void mLoadUserSets();

    const std::vector<TField>& PLFields() const { return FPLFields; }
    const std::vector<TField>& mGetDefFields(TListFieldsType kind) const;
    const std::vector<TField>& mGetCusFields(TListFieldsType kind) const;
    int32_t mGetFixedColCnt(TListFieldsType kind) const;
    // Kinds with a special set slot (ListKind); others give an empty set and 0.
    const std::vector<TField>& mGetSpecFields(TPLType kind) const;
    int32_t mGetSpecFixedColCnt(TPLType kind) const;

    // Edits of the user's set of `kind`, written to "custom.xml" and read back.
    void mPLBackToDefault(TListFieldsType kind);
    void mPLReplaceField(TListFieldsType kind, int32_t index, int32_t fieldID);
    void mPLDeleteField(TListFieldsType kind, int32_t index);
    void mPLInsertField(TListFieldsType kind, int32_t index);
    void mPLSetFieldSize(TListFieldsType kind, int32_t index, int32_t width);

  private:
    void mLoadPLFields();
    void mLoadPLDefFields();
    void mLoadPLSpecFields();
    void mResetPLCusFields();
    void mLoadPLCusFields();
    pugi::xml_node mCusFieldsNode(TListFieldsType kind) const;

    TConfigStore& config_;
    std::vector<TField> FPLFields;
    std::array<std::vector<TField>, kPLTabsKinds> FPLDefFields;
    std::array<std::vector<TField>, kPLTabsKinds> FPLCusFields;
    std::array<int32_t, kPLTabsKinds> FPLFixedColCnt{};
    std::array<std::vector<TField>, kPLKinds> FPLSpecFields;
    std::array<int32_t, kPLKinds> FPLSpecFixedColCnt{};
};
