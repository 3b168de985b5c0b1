#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

// The whole file, byte for byte; empty when it cannot be read.
inline std::string ReadFile(const std::filesystem::path& Path) {
    std::ifstream in(Path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteFile(const std::filesystem::path& Path, const std::string& Text) {
    std::ofstream out(Path, std::ios::binary);
    out << Text;
}

// A fresh temporary folder for each test, named after Prefix, removed with everything in it
// afterwards.
class TTempFolderTest : public ::testing::Test {
protected:
    explicit TTempFolderTest(std::string Prefix) : FPrefix(std::move(Prefix)) {}

    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / (FPrefix + "-XXXXXX")).string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        Folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(Folder); }

    std::filesystem::path Folder;

private:
    std::string FPrefix;
};
