// TXmlDocument: one XML document of the program folder, held open as a DOM for the whole
// run and saved back atomically. Also the helpers for the version marks kept as attribute
// text in "custom.xml" and "CD/CodeCRCs.xml".
//
// Not thread-safe; used on the main thread.
#pragma once

#include <cstdint>
#include <pugixml.hpp>
#include <string>
#include <string_view>

#include "Status.h"

class TXmlDocument {
  public:
    TXmlDocument() = default;
    TXmlDocument(const TXmlDocument&) = delete;
    TXmlDocument& operator=(const TXmlDocument&) = delete;

    // Parses the file. NotFound when it is missing; Corruption (naming the file, the
    // parser's reason and the byte offset) when it is not well-formed or has no document
    // element. On failure the document is left empty.
    TStatus Load(const std::string& path);
    // Parses text held in memory (a downloaded document); remembers no path.
    TStatus LoadText(std::string_view text, const std::string& what);
    // An empty document whose document element is `root_name`, to be saved at `path`.
    void Reset(const std::string& path, const char* root_name);
    // Keeps the path for Save() without touching the content (documents made in memory).
    void SetPath(const std::string& path) { path_ = path; }

    // Writes the document to its path through a temporary file; a file that already holds
    // exactly this text is left untouched.
    TStatus Save() const;
    TStatus SaveTo(const std::string& path) const;
    std::string ToText() const;

    const std::string& path() const { return path_; }
    pugi::xml_document& doc() { return doc_; }
    const pugi::xml_document& doc() const { return doc_; }
    // The document element (null node for an empty document).
    pugi::xml_node root() const { return doc_.document_element(); }
    // Child `name` of the document element, or a null node.
    pugi::xml_node Child(const char* name) const { return root().child(name); }

  private:
    pugi::xml_document doc_;
    std::string path_;
};

// Marks are written as the decimal text of the value taken as a signed 32-bit number and
// read back as a 64-bit number cut to 32 bits, so both signed and unsigned texts load.
// Text that is not a number reads as 0.
uint32_t ReadMark32(const pugi::xml_attribute& attr);
void WriteMark32(pugi::xml_node node, const char* attr_name, uint32_t mark);
// 16-bit marks (type document, market base) are plain unsigned decimal text.
uint16_t ReadMark16(const pugi::xml_attribute& attr);

// Attribute helpers that accept the usual spellings: integers in decimal (a leading "-"
// allowed), booleans as "1"/"0"/"true"/"false" in any case. Missing or malformed text
// gives the default.
int64_t AttrInt(const pugi::xml_node& node, const char* name, int64_t def = 0);
bool AttrBool(const pugi::xml_node& node, const char* name, bool def = false);
std::string AttrText(const pugi::xml_node& node, const char* name);
// Sets or adds an attribute.
void SetAttr(pugi::xml_node node, const char* name, std::string_view value);
void SetAttr(pugi::xml_node node, const char* name, int64_t value);

// The first child element (any tag) that has attribute `attr` equal to `value`, or null.
pugi::xml_node ChildByAttr(const pugi::xml_node& parent, const char* attr, std::string_view value);
