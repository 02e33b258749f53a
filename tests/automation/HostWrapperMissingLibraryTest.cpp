// A program whose link library is missing or damaged gets a clear error to
// show, never a crash. Its own process: once a library is loaded it stays.
#include "linkhost/SupplyLinkProj_TLB.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

std::string CreationError() {
    try {
        ln::linkhost::TSupplyLinkX link([](const std::string&) {});
    } catch (const ln::SupplyLinkError& error) {
        return error.what();
    }
    return "";
}

TEST(HostWrapperLibrary, MissingOrDamagedLibraryIsAClearError) {
    char folder[] = "/tmp/supplylink-missing-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/libSupplyLinkProj.so.1";
    ln::linkhost::TSupplyLinkX::SetLibrarySearchPath({path});

    std::string text = CreationError();
    EXPECT_NE(text.find("could not be loaded"), std::string::npos) << text;
    EXPECT_NE(text.find(path), std::string::npos) << text;
    EXPECT_NO_THROW(ln::linkhost::TSupplyLinkX::RegisterLibrary());

    std::FILE* damaged = std::fopen(path.c_str(), "w");
    ASSERT_NE(damaged, nullptr);
    std::fputs("not a library", damaged);
    std::fclose(damaged);
    text = CreationError();
    EXPECT_NE(text.find("could not be loaded"), std::string::npos) << text;
    EXPECT_NE(text.find(path), std::string::npos) << text;
    EXPECT_TRUE(ln::linkhost::TSupplyLinkX::LoadedLibraryPath().empty());

    ::unlink(path.c_str());
    ::rmdir(folder);
}

} // namespace
