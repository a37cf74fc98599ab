// File helpers shared by the test suites: a temporary folder of the test's own (made by mkdtemp,
// so two runs of a suite at once, or a folder left over from an earlier run, never meet), and
// whole-file reads and writes.
#pragma once
#include <string>
#include <vector>

namespace test_support {

// A fresh folder under the system's temporary directory, named "emberline-<tag>-XXXXXX";
// removed with its contents when the object goes.
class TempDir {
 public:
  explicit TempDir(const std::string& tag = "test");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A fresh folder like TempDir's that the caller removes (for fixtures that keep a path).
std::string MakeTempDir(const std::string& tag = "test");

bool Exists(const std::string& path);
std::string ReadFile(const std::string& path);  // empty when missing
void WriteFile(const std::string& path, const std::string& data);
std::vector<std::string> SplitLines(const std::string& text);  // drops the final newline only

}  // namespace test_support
