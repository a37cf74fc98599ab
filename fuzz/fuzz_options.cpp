// The command line as outside data: the input split at NUL bytes is argv.
#include <string>
#include <vector>

#include "app/Options.h"
#include "fuzz/FuzzSupport.h"

// Builds an argument list from raw bytes behind a fixed program name, parses it, and converts the
// options only if parsing succeeds.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Setup();
  std::vector<std::string> args = {"emberline"};
  std::string current;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(data[i]);
    }
  }
  // The last piece has no NUL after it, so empty input still gives one empty argument.
  args.push_back(current);
  std::vector<char*> argv;
  // Pointers are taken once args is complete, since growing the vector could move the strings.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  Options options;
  std::string error;
  if (ParseOptions(static_cast<int>(args.size()), argv.data(), options, error)) ToSessionOptions(options);
  return 0;
}
