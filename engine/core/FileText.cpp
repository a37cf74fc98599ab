/*
 * Appends a file's bytes in 64 KiB blocks, then asks ferror whether the final zero-length read
 * meant the end or an error, since fread reports both alike.
 */
#include "engine/core/FileText.h"

#include <cstdio>
#include <memory>

namespace engine {

bool ReadFileText(const std::string& path, std::string& out) {
  out.clear();
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) return false;
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, file.get())) > 0) out.append(buf, n);
  if (std::ferror(file.get())) {
    out.clear();
    return false;
  }
  return true;
}

}  // namespace engine
