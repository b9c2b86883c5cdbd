// The configuration documents as the program reads them: the input is a document's text
// (the type document arrives from the server; "config.xml", "custom.xml" and the code-table
// marks are files a user may damage). It is parsed, every element is read through the
// attribute helpers the documents are read with, and a document that parses is written out
// and must parse again to the same text.
#include <string_view>

#include "FuzzTarget.h"
#include "core/XmlDocument.h"

namespace {

void Walk(const pugi::xml_node& node, int depth) {
    if (depth > 64) return;  // the parser bounds nothing; the program reads a few levels
    for (const pugi::xml_attribute& a : node.attributes()) {
        fuzz::TouchValue(ReadMark32(a));
        fuzz::TouchValue(ReadMark16(a));
        fuzz::TouchValue(AttrInt(node, a.name(), -1));
        fuzz::TouchValue(AttrBool(node, a.name(), true));
        fuzz::TouchText(AttrText(node, a.name()));
        fuzz::TouchValue(ChildByAttr(node, a.name(), a.value()).empty());
    }
    for (const pugi::xml_node& child : node.children()) Walk(child, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TXmlDocument doc;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!doc.LoadText(text, "input").ok()) {
        if (!doc.root().empty()) fuzz::Fail("a refused document left content");
        return 0;
    }
    Walk(doc.root(), 0);
    const std::string once = doc.ToText();
    TXmlDocument again;
    if (!again.LoadText(once, "written").ok()) fuzz::Fail("a written document does not parse");
    if (again.ToText() != once) fuzz::Fail("a document changed by a second round trip");
    return 0;
}
