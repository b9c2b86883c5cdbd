/*
 * Tests TXmlDocument and its attribute helpers against files in a TTempProgramDir. It covers
 * 32-bit marks stored as signed decimal text, the failure status for damaged or missing files,
 * atomic saving with a text round trip, and saves that leave an unchanged file in place. A
 * document either starts from Reset, with a path and root name, or is Loaded from a file, and Save
 * writes back to its current path.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "ServiceFakes.h"
#include "core/AtomicFile.h"
#include "core/XmlDocument.h"

namespace {

TEST(XmlDocumentTest, Mark32IsSignedDecimalAndReadsBothForms) {
    TXmlDocument doc;
    doc.Reset("", "custom");
    pugi::xml_node n = doc.root().append_child("FinanceCRC");
    // The mark is written as a signed 32-bit number, so 0xFFFFFFFE appears as -2 while values up
    // to 0x7FFFFFFF stay positive.
    WriteMark32(n, "value", 0xFFFFFFFEu);
    EXPECT_STREQ(n.attribute("value").value(), "-2");
    EXPECT_EQ(ReadMark32(n.attribute("value")), 0xFFFFFFFEu);
    WriteMark32(n, "value", 0x7FFFFFFFu);
    EXPECT_STREQ(n.attribute("value").value(), "2147483647");

    // Unsigned text written by another program loads too; junk and absence read 0.
    struct Case {
        const char* text;
        uint32_t mark;
    } cases[] = {{"4294967294", 0xFFFFFFFEu},
                 {"-1", 0xFFFFFFFFu},
                 {" 17 ", 17},
                 {"4294967296", 0},
                 {"abc", 0},
                 {"", 0},
                 {"12x", 0}};
    // Both signed and unsigned text is accepted, and surrounding spaces are allowed. 4294967296
    // (2^32), non-numeric text, empty text and trailing junk all read 0.
    for (const Case& c : cases) {
        n.attribute("value").set_value(c.text);
        EXPECT_EQ(ReadMark32(n.attribute("value")), c.mark) << c.text;
    }
    EXPECT_EQ(ReadMark32(n.attribute("missing")), 0u);
}

TEST(XmlDocumentTest, DamagedDocumentsFailCleanlyAndNameTheFile) {
    TTempProgramDir dir(false);
    const std::string good = "<?xml version=\"1.0\"?><config><URLs><Home>x</Home></URLs></config>";
    // The cases are empty, binary junk, half a document, a declaration alone, and mismatched tags.
    const std::string cases[] = {"", "garbage \x01\x02 not xml", good.substr(0, good.size() / 2),
                                 "<?xml version=\"1.0\"?>", "<a><b></a>"};
    for (const std::string& bytes : cases) {
        dir.Write("config.xml", bytes);
        TXmlDocument doc;
        const TStatus s = doc.Load(dir.File("config.xml"));
        EXPECT_EQ(s.kind(), TStatus::Kind::Corruption) << bytes;
        // The failure message must contain the file name so the damaged file can be found.
        EXPECT_NE(s.message().find("config.xml"), std::string::npos);
        // A failed load leaves the document without a root.
        EXPECT_FALSE(doc.root());
    }
    TXmlDocument doc;
    EXPECT_EQ(doc.Load(dir.File("missing.xml")).kind(), TStatus::Kind::NotFound);
}

TEST(XmlDocumentTest, SaveIsAtomicAndRoundTrips) {
    TTempProgramDir dir(false);
    TXmlDocument doc;
    doc.Reset(dir.File("custom.xml"), "custom");
    SetAttr(doc.root().append_child("User"), "ID", "张三");
    ASSERT_TRUE(doc.Save().ok());
    TXmlDocument back;
    ASSERT_TRUE(back.Load(dir.File("custom.xml")).ok());
    EXPECT_EQ(AttrText(back.Child("User"), "ID"), "张三");
    // No temporary file is left beside the target.
    size_t files = 0;
    // Counting the folder's entries shows the temporary file used while saving does not remain.
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1u);
    // A folder that cannot be written reports the failure instead of losing the text.
    doc.SetPath(dir.File("no/such/folder/custom.xml"));
    // The folder does not exist, so the save reports IOError.
    EXPECT_EQ(doc.Save().kind(), TStatus::Kind::IOError);
}

TEST(XmlDocumentTest, SavingAnUnchangedDocumentLeavesItsFile) {
    TTempProgramDir dir(false);
    dir.Write("CodeCRCs.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CodeCRCs />\n");
    TXmlDocument doc;
    ASSERT_TRUE(doc.Load(dir.File("CodeCRCs.xml")).ok());
    SetAttr(doc.root().append_child("CodeTableCRC"), "id", int64_t{0});
    ASSERT_TRUE(doc.Save().ok());
    const std::string saved = dir.Read("CodeCRCs.xml");
    // The saved text must begin with the UTF-8 XML declaration.
    EXPECT_EQ(saved.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
    struct stat before {};
    ::stat(dir.File("CodeCRCs.xml").c_str(), &before);

    // Loaded again and saved unchanged: the same file, not a rewritten one.
    TXmlDocument again;
    ASSERT_TRUE(again.Load(dir.File("CodeCRCs.xml")).ok());
    ASSERT_TRUE(again.Save().ok());
    struct stat after {};
    ::stat(dir.File("CodeCRCs.xml").c_str(), &after);
    // An unchanged inode shows the file was left in place rather than replaced by a new one.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(dir.Read("CodeCRCs.xml"), saved);
}

}  // namespace
