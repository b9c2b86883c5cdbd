/*
 * Builds the list columns from the configuration documents. The catalogue of every field comes
 * from ConfigXML's PLFields. The default and special column sets per list kind pick catalogue
 * entries by position. The user's sets come from CustomXML's PLCusFields, and the editing methods
 * change that XML in place and then rebuild every user set from it. mLoadDefaults must run before
 * mLoadUserSets, because user sets are seeded from the defaults and resolved against the
 * catalogue.
 */
#include "ColumnModel.h"

#include "ConfigStore.h"
#include "ListKinds.h"

namespace {

// Handed out by reference for invalid kinds, so it lives for the whole program rather than being a
// temporary.
const std::vector<TField> kNoFields;

bool ValidKind(int64_t kind) {
    return kind >= 0 && kind < kPLTabsKinds;
}
bool ValidSpec(int64_t kind) {
    return kind >= 0 && kind < kPLKinds && ListKind(static_cast<TPLType>(kind)).specialSetSlot;
}

// The catalogue's fields a column set names by position, each with the set's width when it
// gives one; positions outside the catalogue are skipped.
std::vector<TField> WidenedColumns(pugi::xml_node set, const std::vector<TField>& catalogue) {
    std::vector<TField> list;
    for (pugi::xml_node f : set.children()) {
        const int64_t id = AttrInt(f, "id", -1);
        // Non-element children and ids outside the catalogue are skipped, so a stale id in a saved
        // set drops that column instead of failing.
        if (f.type() != pugi::node_element || id < 0 ||
            id >= static_cast<int64_t>(catalogue.size())) {
            continue;
        }
        TField field = catalogue[static_cast<size_t>(id)];
        // A set entry without a width keeps the catalogue's width.
        field.miWidth = static_cast<int32_t>(AttrInt(f, "width", field.miWidth));
        list.push_back(std::move(field));
    }
    return list;
}

}  // namespace

TColumnModel::TColumnModel(TConfigStore& config) : config_(config) {}

void TColumnModel::mLoadDefaults() {
    mLoadPLFields();
    mLoadPLDefFields();
    mLoadPLSpecFields();
}

void TColumnModel::mLoadUserSets() {
    mResetPLCusFields();
    mLoadPLCusFields();
}

void TColumnModel::mLoadPLFields() {
    const pugi::xml_node fields = config_.ConfigXML().Child("PLFields");
    // Without a PLFields node the previous catalogue stays as it is.
    if (!fields) return;
    FPLFields.clear();
    for (pugi::xml_node n : fields.children()) {
        if (n.type() != pugi::node_element) continue;
        TField f;
        // An entry without a usable id still takes its position, since column sets refer
        // to the catalogue by position.
        FieldFromXml(n, &f);
        FPLFields.push_back(std::move(f));
    }
}

void TColumnModel::mLoadPLDefFields() {
    for (pugi::xml_node set : config_.ConfigXML().Child("PLDefFields").children()) {
        const int64_t kind = AttrInt(set, "type", -1);
        if (set.type() != pugi::node_element || !ValidKind(kind)) continue;
        // A missing fixedCols gives 0; kinds that have no set in the document keep their earlier
        // count and list.
        FPLFixedColCnt[kind] = static_cast<int32_t>(AttrInt(set, "fixedCols", 0));
        std::vector<TField>& list = FPLDefFields[kind];
        list.clear();
        for (pugi::xml_node f : set.children()) {
            const int64_t id = AttrInt(f, "id", -1);
            if (f.type() == pugi::node_element && id >= 0 &&
                id < static_cast<int64_t>(FPLFields.size())) {
                // Default sets copy catalogue entries whole, so they always use the catalogue's
                // widths.
                list.push_back(FPLFields[id]);
            }
        }
    }
}

void TColumnModel::mLoadPLSpecFields() {
    for (pugi::xml_node set : config_.ConfigXML().Child("PLSpecFields").children()) {
        const int64_t kind = AttrInt(set, "type", -1);
        if (set.type() != pugi::node_element || !ValidSpec(kind)) continue;
        FPLSpecFixedColCnt[kind] = static_cast<int32_t>(AttrInt(set, "fixedCols", 0));
        FPLSpecFields[kind] = WidenedColumns(set, FPLFields);
    }
}

void TColumnModel::mResetPLCusFields() {
    // Seeds every kind with its default columns, so kinds that have no saved user set show the
    // defaults.
    for (int k = 0; k < kPLTabsKinds; ++k) FPLCusFields[k] = FPLDefFields[k];
}

void TColumnModel::mLoadPLCusFields() {
    for (pugi::xml_node set : config_.CustomXML().Child("PLCusFields").children()) {
        const int64_t kind = AttrInt(set, "type", -1);
        if (set.type() != pugi::node_element || !ValidKind(kind)) continue;
        // Only kinds with a saved set are replaced; any other kind keeps the list it already had.
        FPLCusFields[kind] = WidenedColumns(set, FPLFields);
    }
}

const std::vector<TField>& TColumnModel::mGetDefFields(TListFieldsType kind) const {
    return ValidKind(kind) ? FPLDefFields[kind] : kNoFields;
}

const std::vector<TField>& TColumnModel::mGetCusFields(TListFieldsType kind) const {
    return ValidKind(kind) ? FPLCusFields[kind] : kNoFields;
}

int32_t TColumnModel::mGetFixedColCnt(TListFieldsType kind) const {
    return ValidKind(kind) ? FPLFixedColCnt[kind] : 0;
}

const std::vector<TField>& TColumnModel::mGetSpecFields(TPLType kind) const {
    return ValidSpec(kind) ? FPLSpecFields[kind] : kNoFields;
}

int32_t TColumnModel::mGetSpecFixedColCnt(TPLType kind) const {
    return ValidSpec(kind) ? FPLSpecFixedColCnt[kind] : 0;
}

pugi::xml_node TColumnModel::mCusFieldsNode(TListFieldsType kind) const {
    // Matches the set whose type attribute is the kind in decimal, such as "2"; a null node when
    // there is none.
    return ChildByAttr(config_.CustomXML().Child("PLCusFields"), "type", std::to_string(int{kind}));
}

namespace {

// Child `index` among the element children of `set`, or null.
pugi::xml_node NthField(const pugi::xml_node& set, int32_t index) {
    // A negative index, an index past the last element, or a null set all give a null node, since
    // pugixml's null node has no children.
    if (index < 0) return {};
    int32_t i = 0;
    for (pugi::xml_node f = set.first_child(); f; f = f.next_sibling()) {
        if (f.type() != pugi::node_element) continue;
        if (i++ == index) return f;
    }
    return {};
}

}  // namespace

void TColumnModel::mPLReplaceField(TListFieldsType kind, int32_t index, int32_t fieldID) {
    // Each edit changes the user XML first and then reloads the user sets, so FPLCusFields keeps
    // mirroring the document.
    pugi::xml_node f = NthField(mCusFieldsNode(kind), index);
    if (!f) return;
    SetAttr(f, "id", int64_t{fieldID});
    mLoadPLCusFields();
}

void TColumnModel::mPLDeleteField(TListFieldsType kind, int32_t index) {
    pugi::xml_node f = NthField(mCusFieldsNode(kind), index);
    if (!f) return;
    f.parent().remove_child(f);
    mLoadPLCusFields();
}

void TColumnModel::mPLInsertField(TListFieldsType kind, int32_t index) {
    pugi::xml_node set = mCusFieldsNode(kind);
    pugi::xml_node at = NthField(set, index);
    // Inserting needs an existing entry at index, so a column cannot be appended after the last
    // one here.
    if (!at) return;
    pugi::xml_node f = set.insert_child_before("Field", at);
    // The new entry names the catalogue position equal to the kind's fixed-column count.
    SetAttr(f, "id", int64_t{mGetFixedColCnt(kind)});
    mLoadPLCusFields();
}

void TColumnModel::mPLSetFieldSize(TListFieldsType kind, int32_t index, int32_t width) {
    pugi::xml_node f = NthField(mCusFieldsNode(kind), index);
    if (!f) return;
    SetAttr(f, "width", int64_t{width});
    mLoadPLCusFields();
}

void TColumnModel::mPLBackToDefault(TListFieldsType kind) {
    const std::string type = std::to_string(int{kind});
    const pugi::xml_node def = ChildByAttr(config_.ConfigXML().Child("PLDefFields"), "type", type);
    pugi::xml_node cus_root = config_.CustomXML().Child("PLCusFields");
    // Nothing changes unless both a default set for the kind and the user root exist.
    if (!def || !cus_root) return;
    pugi::xml_node cus = ChildByAttr(cus_root, "type", type);
    if (cus) {
        while (cus.first_child()) cus.remove_child(cus.first_child());
    } else {
        cus = cus_root.append_child("Fields");
        SetAttr(cus, "type", int64_t{kind});
    }
    for (pugi::xml_node f : def.children()) {
        if (f.type() != pugi::node_element) continue;
        // Only ids are copied, so the widths go back to the catalogue's widths; a default entry
        // without an id becomes id 0.
        SetAttr(cus.append_child("Field"), "id", AttrInt(f, "id", 0));
    }
    mLoadPLCusFields();
}
