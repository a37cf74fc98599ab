// Reading a file whole with the C library's stdio, so that no part of the engine needs the C++
// streams (their locale machinery was a twelfth of the browser's program).
#pragma once
#include <string>

namespace engine {

// The bytes of the file at `path` in `out`; false (and `out` empty) when it cannot be opened or
// read to its end.
bool ReadFileText(const std::string& path, std::string& out);

}  // namespace engine
