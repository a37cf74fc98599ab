// Helpers for the service tests: a temporary folder removed afterwards, and whole-file reads.
#pragma once
#include <string>
#include <vector>

namespace services_test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path);  // empty when missing
void WriteFile(const std::string& path, const std::string& data);
std::vector<std::string> SplitLines(const std::string& text);  // drops the final newline only

}  // namespace services_test
