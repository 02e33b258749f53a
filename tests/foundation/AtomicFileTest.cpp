#include "common/AtomicFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace ln {
namespace {

class AtomicFileTest : public ::testing::Test {
protected:
    AtomicFileTest() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "ln-atomic-XXXXXX").string();
        folder_ = ::mkdtemp(pattern.data());
    }
    ~AtomicFileTest() override { std::filesystem::remove_all(folder_); }

    std::string File(const char* name) const { return (folder_ / name).string(); }
    std::string Read(const char* name) const {
        std::ifstream in(File(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::size_t Entries() const {
        return std::distance(std::filesystem::directory_iterator(folder_),
                             std::filesystem::directory_iterator());
    }

    std::filesystem::path folder_;
};

// Bytes that differ from piece to piece, so a lost or doubled piece shows.
std::string Piece(std::size_t size, char seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(seed + i * 7);
    return bytes;
}

TEST_F(AtomicFileTest, PiecesOfAnySizeArriveInOrder) {
    const struct {
        const char* what;
        std::vector<std::size_t> sizes;
    } cases[] = {
        {"nothing", {}},
        {"many small pieces past a block", std::vector<std::size_t>(5000, 40)},
        {"one piece larger than a block", {200000}},
        {"small, large, small", {10, 70000, 3, 65536, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string expected;
        {
            AtomicFileWriter file(File("out.bin"));
            char seed = 0;
            for (std::size_t size : c.sizes) {
                const std::string piece = Piece(size, seed++);
                file.Write(piece.data(), piece.size());
                expected += piece;
            }
            file.Commit();
        }
        const std::string written = Read("out.bin");
        const auto mismatch =
            std::mismatch(written.begin(), written.end(), expected.begin(), expected.end());
        EXPECT_TRUE(written == expected)
            << written.size() << " bytes written for " << expected.size()
            << ", first difference at " << (mismatch.first - written.begin());
        EXPECT_EQ(Entries(), 1u) << "no temporary file is left";
    }
}

TEST_F(AtomicFileTest, ASaveThatDoesNotCommitLeavesTheOldFile) {
    WriteFileAtomically(File("keep.bin"), "old");
    {
        AtomicFileWriter file(File("keep.bin"));
        const std::string piece = Piece(100000, 1);
        file.Write(piece.data(), piece.size());
    } // an exception on the way would end the save here
    EXPECT_EQ(Read("keep.bin"), "old");
    EXPECT_EQ(Entries(), 1u);

    // A folder that does not exist: the error names the file.
    try {
        AtomicFileWriter file(File("missing/x.bin"));
        ADD_FAILURE() << "created";
    } catch (const FileSaveError& e) {
        EXPECT_NE(std::string(e.what()).find("missing/x.bin"), std::string::npos) << e.what();
    }
}

} // namespace
} // namespace ln
