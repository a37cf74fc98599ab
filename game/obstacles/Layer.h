// Layer numbers the game's objects are put on: the lava stream's touching parts are on Lava.
#pragma once

class Layer {
 public:
  static constexpr int UI = 5;
  static constexpr int Lava = 6;
};
