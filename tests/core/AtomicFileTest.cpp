#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ServiceFakes.h"
#include "core/AtomicFile.h"

namespace {

// Whole files of every size class come back as written; the head of a file is read without
// the rest, and its size is the whole file's.
TEST(AtomicFileTest, ReadsWholeFilesAndHeads) {
    TTempProgramDir dir(false);
    for (size_t size : {size_t{0}, size_t{1}, size_t{65536}, size_t{200001}}) {
        std::vector<uint8_t> bytes(size);
        for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + size);
        const std::string path = dir.File("f.bin");
        ASSERT_TRUE(WriteFileAtomic(path, bytes).ok());
        std::vector<uint8_t> read = {9, 9};
        ASSERT_TRUE(ReadWholeFile(path, &read).ok()) << size;
        EXPECT_EQ(read, bytes) << size;
        std::vector<uint8_t> head;
        size_t total = 7;
        ASSERT_TRUE(ReadFileHead(path, 8, &head, &total).ok()) << size;
        EXPECT_EQ(total, size);
        EXPECT_EQ(head,
                  std::vector<uint8_t>(bytes.begin(), bytes.begin() + std::min<size_t>(size, 8)));
    }
    std::vector<uint8_t> none = {1};
    size_t total = 1;
    EXPECT_EQ(ReadWholeFile(dir.File("missing"), &none).kind(), TStatus::Kind::NotFound);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(ReadFileHead(dir.File("missing"), 8, &none, &total).kind(), TStatus::Kind::NotFound);
    EXPECT_EQ(total, 0u);
}

// Writes put in place on the worker: a read sees the last of several writes to one file,
// in the order they were made, also after a plain atomic write of it; nothing temporary is
// left; a folder that cannot be written fails at once and leaves the old file.
TEST(AtomicFileTest, WritesBehindLandInOrderBeforeAnyRead) {
    TTempProgramDir dir(false);
    const std::string path = dir.File("f.bin");
    for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(WriteFileAtomicBehind(path, std::string(1000 + round, 'a')).ok());
        ASSERT_TRUE(WriteFileAtomicBehind(path, std::string(10 + round, 'b')).ok());
        if (round % 2 == 1) {
            ASSERT_TRUE(WriteFileAtomic(path, std::string(3, 'c')).ok());
        }
        std::vector<uint8_t> read;
        ASSERT_TRUE(ReadWholeFile(path, &read).ok());
        EXPECT_EQ(std::string(read.begin(), read.end()),
                  round % 2 == 1 ? std::string(3, 'c') : std::string(10 + round, 'b'))
            << round;
    }
    FlushWritesBehind();
    size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 1u);
    EXPECT_FALSE(WriteFileAtomicBehind(dir.File("no/such/folder/f.bin"), "x").ok());
}

}  // namespace
