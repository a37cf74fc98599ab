// Reading a file whole: every byte as it is (NUL, a carriage return, no newline at the end, more
// than one read's worth), and a file that cannot be read gives nothing.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/FileText.h"
#include "tests/support/TempFiles.h"

namespace {

TEST(FileTextTest, ReadsEveryByteOfAFile) {
  const test_support::TempDir dir("filetext");
  std::string big(200000, 'x');
  for (std::size_t i = 0; i < big.size(); i += 997) big[i] = static_cast<char>(i % 256);
  struct Case {
    const char* what;
    std::string content;
  };
  const Case cases[] = {
      {"empty", ""},
      {"text without a last newline", "one\ntwo"},
      {"NUL and carriage returns", std::string("a\0b\r\nc\r", 7)},
      {"longer than one read", big},
  };
  for (const Case& c : cases) {
    const std::string path = dir.File("file.bin");
    test_support::WriteFile(path, c.content);
    std::string read = "left over";
    EXPECT_TRUE(engine::ReadFileText(path, read)) << c.what;
    EXPECT_EQ(read, c.content) << c.what;
  }
}

TEST(FileTextTest, AFileThatCannotBeReadGivesNothing) {
  const test_support::TempDir dir("filetext");
  for (const std::string& path : {dir.File("missing.txt"), dir.File("")}) {  // none, a folder
    std::string read = "left over";
    EXPECT_FALSE(engine::ReadFileText(path, read)) << path;
    EXPECT_TRUE(read.empty()) << path;
  }
}

}  // namespace
