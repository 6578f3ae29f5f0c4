// File access relative to the asset root: joining, absolute paths, whole-file reads and their errors.

#include "engine/assets/FileUtils.h"

#include "tests/support/TempDirectory.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace engine {
namespace {

namespace fs = std::filesystem;

// Points the asset root at a fresh temporary folder for one test and puts the old root back after.
class FileUtilsTest : public ::testing::Test {
protected:
    // The asset root belongs to a shared instance, so the old value is read before it is replaced.
    // The languages folder is created here because write() opens files but makes no folders.
    void SetUp() override {
        oldRoot_ = FileUtils::getInstance().getAssetRoot();
        fs::create_directories(root_ / "languages");
        FileUtils::getInstance().setAssetRoot(root_.string());
    }
    void TearDown() override { FileUtils::getInstance().setAssetRoot(oldRoot_); }
    // Binary mode keeps line ends as given. The stream is a temporary that closes at the end of
    // the statement, so the bytes are in the file before a test reads it.
    void write(const fs::path& relative, const std::string& bytes) {
        std::ofstream(root_ / relative, std::ios::binary) << bytes;
    }

    testsupport::TempDirectory folder_;
    // Initialised from folder_, which therefore has to be declared above it.
    const fs::path root_ = folder_.path();
    std::string oldRoot_;
};

// The text holds an escaped \n as two characters as well as a real line break at its end, and both
// must come back as written. An absolute path is not joined to the root a second time.
TEST_F(FileUtilsTest, RelativePathsAreReadUnderTheRootAndAbsoluteOnesAsGiven) {
    const std::string text = "{\"txt_target\": \"Target\\nline\"}\n";
    write("languages/en.json", text);
    auto& files = FileUtils::getInstance();

    EXPECT_EQ(files.fullPathForFilename("languages/en.json"), (root_ / "languages/en.json").string());
    EXPECT_EQ(files.getStringFromFile("languages/en.json"), text);

    const std::string absolute = (root_ / "languages/en.json").string();
    EXPECT_EQ(files.fullPathForFilename(absolute), absolute);
    EXPECT_TRUE(files.isFileExist(absolute));
}

// The length of 10 is passed because the zero byte would otherwise end the string early. The line
// ends and the zero are the bytes a text-mode read or a C string would spoil.
TEST_F(FileUtilsTest, BinaryBytesSurviveUnchanged) {
    const std::string bytes("\x89PNG\r\n\x1a\n\0\xff", 10);
    write("blob.bin", bytes);
    const auto data = FileUtils::getInstance().getDataFromFile("blob.bin");
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(std::string(data->begin(), data->end()), bytes);
}

// The optional separates an empty file from a failed read, so callers must test has_value() and
// not the length.
TEST_F(FileUtilsTest, EmptyFileIsAValueNotAnError) {
    write("empty.txt", "");
    const auto text = FileUtils::getInstance().getStringFromFile("empty.txt");
    ASSERT_TRUE(text.has_value());
    EXPECT_TRUE(text->empty());
}

// A folder is refused like a missing file, and isFileExist() says no to it as well. The message
// has to hold both the path asked for and the reason.
TEST_F(FileUtilsTest, MissingFilesAndFoldersGiveNoValueAndANamedReason) {
    struct Case {
        const char* path;
        const char* reason;
    };
    for (const Case& c : {Case{"languages/xx.json", "no such file"}, Case{"languages", "folder"}}) {
        std::string error;
        EXPECT_FALSE(FileUtils::getInstance().getStringFromFile(c.path, &error).has_value()) << c.path;
        EXPECT_FALSE(FileUtils::getInstance().isFileExist(c.path)) << c.path;
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

// The result runs up to and including the last slash, so a file name can be appended to it
// directly.
TEST(FileUtilsPathTest, DirectoryOfKeepsTheTrailingSlash) {
    EXPECT_EQ(FileUtils::directoryOf("drawable/plists/objs0.plist"), "drawable/plists/");
    EXPECT_EQ(FileUtils::directoryOf("objs0.plist"), "");
    EXPECT_EQ(FileUtils::directoryOf("/tmp/x/a.plist"), "/tmp/x/");
}

} // namespace
} // namespace engine
