// The emberline executable: parses the command line, picks a platform and runs the frame loop.
#include "engine/core/Log.h"

int main(int argc, char** argv) {
  engine::TerminalSink terminal(false);
  engine::Log::AddSink(&terminal);
  engine::Log::Info("Emberline");
  engine::Log::RemoveSink(&terminal);
  return 0;
}
