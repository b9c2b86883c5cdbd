/*
 * Implements the typed reads and writes of a settings section against its XML document. Reads look
 * the element up without creating it and fall back on the default. Writes go through Element,
 * which creates the element on first use.
 */
#include "Settings.h"

#include "XmlDocument.h"

namespace {

// Returns the first child of the root with this name, or appends one when there is none, so
// repeated writes reuse one element and never add a duplicate.
pugi::xml_node Element(TXmlDocument& doc, const char* name) {
    pugi::xml_node root = doc.root();
    pugi::xml_node n = root.child(name);
    return n ? n : root.append_child(name);
}

}  // namespace

// Looks the element up without creating it, so asking does not change the document.
bool TSettingsSection::Exists() const {
    return static_cast<bool>(document_.Child(element_));
}

TStatus TSettingsSection::Save() const {
    return document_.Save();
}

// Reads never create the element; a missing element or key gives `def`.
bool TSettingsSection::ReadBool(const char* key, bool def) const {
    return AttrBool(document_.Child(element_), key, def);
}

int64_t TSettingsSection::ReadInt(const char* key, int64_t def) const {
    return AttrInt(document_.Child(element_), key, def);
}

std::string TSettingsSection::ReadText(const char* key) const {
    return AttrText(document_.Child(element_), key);
}

void TSettingsSection::WriteBool(const char* key, bool value) {
    SetAttr(Element(document_, element_), key, value ? "true" : "false");
}

void TSettingsSection::WriteInt(const char* key, int64_t value) {
    SetAttr(Element(document_, element_), key, value);
}

void TSettingsSection::WriteText(const char* key, std::string_view value) {
    SetAttr(Element(document_, element_), key, value);
}
