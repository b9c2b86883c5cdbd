/*
 * Parses XML files or in-memory text into the pugixml DOM held by TXmlDocument, writes it back
 * only when the serialised text differs from the file, and reads and writes attributes. Every load
 * first empties the document and empties it again on any parse failure, so callers never see a
 * half-parsed tree. Save output always comes from ToText(), which is UTF-8 with two-space
 * indentation; SaveTo compares that same text against the file before writing. The attribute
 * helpers all parse integers through ParseInt64, so marks and plain integers accept the same
 * spellings.
 */
#include "XmlDocument.h"

#include <cctype>
#include <charconv>
#include <sstream>

#include "AtomicFile.h"

namespace {

// Turns a pugixml result into a status: a parser error becomes Corruption carrying the reason and
// byte offset. Text that parses but holds only comments or a declaration is still rejected because
// it has no document element.
TStatus ParseResult(const pugi::xml_parse_result& r, const pugi::xml_document& doc,
                    const std::string& what) {
    if (!r) {
        return TStatus::Corruption(what + ": " + r.description() + " at byte " +
                                   std::to_string(r.offset));
    }
    if (!doc.document_element()) return TStatus::Corruption(what + ": no document element");
    return TStatus::OK();
}

// Strict decimal parse: spaces and tabs are trimmed and one leading '+' is dropped, because
// from_chars rejects '+'. The whole rest must be consumed, so " 42 " gives 42 but "12abc" fails.
// Out-of-range text fails as well.
bool ParseInt64(std::string_view s, int64_t* out) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), *out);
    return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

// The document is emptied before the file is read, so a NotFound result also leaves it empty.
TStatus TXmlDocument::Load(const std::string& path) {
    doc_.reset();
    path_ = path;
    std::vector<uint8_t> bytes;
    TStatus s = ReadWholeFile(path, &bytes);
    if (!s.ok()) return s;
    // The declaration is kept, so that saving an unchanged document gives the same bytes.
    const pugi::xml_parse_result r =
        doc_.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_declaration,
                         pugi::encoding_auto);
    s = ParseResult(r, doc_, path);
    if (!s.ok()) doc_.reset();
    return s;
}

// Unlike Load, no declaration node is kept and path_ is left as it was.
TStatus TXmlDocument::LoadText(std::string_view text, const std::string& what) {
    doc_.reset();
    const pugi::xml_parse_result r =
        doc_.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_auto);
    TStatus s = ParseResult(r, doc_, what);
    if (!s.ok()) doc_.reset();
    return s;
}

void TXmlDocument::Reset(const std::string& path, const char* root_name) {
    doc_.reset();
    path_ = path;
    // The declaration goes in before the root so it is written first by ToText.
    pugi::xml_node decl = doc_.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    doc_.append_child(root_name);
}

std::string TXmlDocument::ToText() const {
    std::ostringstream out;
    doc_.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

TStatus TXmlDocument::Save() const {
    if (path_.empty()) return TStatus::InvalidArgument("document without a file name");
    return SaveTo(path_);
}

TStatus TXmlDocument::SaveTo(const std::string& path) const {
    const std::string text = ToText();
    // Documents are saved at every exit; one that did not change keeps its file as it is.
    std::vector<uint8_t> current;
    // A missing or unreadable file fails the comparison and falls through to the atomic write.
    if (ReadWholeFile(path, &current).ok() &&
        std::string_view(reinterpret_cast<const char*>(current.data()), current.size()) == text) {
        return TStatus::OK();
    }
    return WriteFileAtomic(path, text);
}

uint32_t ReadMark32(const pugi::xml_attribute& attr) {
    int64_t v = 0;
    if (!attr || !ParseInt64(attr.value(), &v)) return 0;
    // Widening through uint64_t keeps the low 32 bits, so "-1" and "4294967295" both read as
    // 4294967295.
    return static_cast<uint32_t>(static_cast<uint64_t>(v));
}

void WriteMark32(pugi::xml_node node, const char* attr_name, uint32_t mark) {
    // Reinterpreting as int32_t first means 4294967295 is written as "-1", the signed text
    // ReadMark32 expects.
    SetAttr(node, attr_name, static_cast<int64_t>(static_cast<int32_t>(mark)));
}

uint16_t ReadMark16(const pugi::xml_attribute& attr) {
    int64_t v = 0;
    if (!attr || !ParseInt64(attr.value(), &v)) return 0;
    // Only the low 16 bits are kept, so "-1" reads as 65535.
    return static_cast<uint16_t>(v);
}

int64_t AttrInt(const pugi::xml_node& node, const char* name, int64_t def) {
    const pugi::xml_attribute a = node.attribute(name);
    int64_t v = 0;
    if (!a || !ParseInt64(a.value(), &v)) return def;
    return v;
}

bool AttrBool(const pugi::xml_node& node, const char* name, bool def) {
    const pugi::xml_attribute a = node.attribute(name);
    if (!a) return def;
    std::string v = a.value();
    // The cast to unsigned char keeps tolower defined for bytes above 127. Any text not in the two
    // lists gives the default.
    for (char& c : v) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (v == "1" || v == "true" || v == "yes") return true;
    if (v == "0" || v == "false" || v == "no") return false;
    return def;
}

std::string AttrText(const pugi::xml_node& node, const char* name) {
    return node.attribute(name).value();
}

void SetAttr(pugi::xml_node node, const char* name, std::string_view value) {
    pugi::xml_attribute a = node.attribute(name);
    // An existing attribute is overwritten rather than duplicated.
    if (!a) a = node.append_attribute(name);
    // pugixml takes a zero-terminated string, which a string_view need not be.
    a.set_value(std::string(value).c_str());
}

void SetAttr(pugi::xml_node node, const char* name, int64_t value) {
    SetAttr(node, name, std::to_string(value));
}

pugi::xml_node ChildByAttr(const pugi::xml_node& parent, const char* attr, std::string_view value) {
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
        const pugi::xml_attribute a = c.attribute(attr);
        // Non-element children such as comments are skipped, and the match is exact byte equality.
        if (c.type() == pugi::node_element && a && value == a.value()) return c;
    }
    return {};
}
