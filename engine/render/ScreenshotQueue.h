// Screenshots asked for by game code: a request names the PNG file to write, and whoever draws
// the frames takes the pending requests after a frame has been drawn and writes that frame's
// pixels to each path (engine::WritePng). Requests made during a frame are thus written from the
// frame they were made in.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace engine {

class ScreenshotQueue {
 public:
  // Asks for the next drawn frame to be saved as a PNG at `path`.
  static void Request(std::string path);
  // The pending requests, oldest first; the queue is empty afterwards.
  static std::vector<std::string> Take();
  static std::size_t Pending();
  static void Clear();
};

}  // namespace engine
