// A float curve over [0, 1] (or any range) made of keys, evaluated with linear interpolation
// between keys and clamped at the ends. Width curves of lines and size-over-life of particles.
#pragma once
#include <vector>

namespace engine {

class Curve {
 public:
  struct Key {
    float time = 0;
    float value = 0;
  };
  Curve() = default;
  explicit Curve(float constant) : keys_{{0.0f, constant}} {}
  Curve(std::initializer_list<Key> keys) : keys_(keys) {}

  float Evaluate(float t) const {
    if (keys_.empty()) return 1.0f;
    if (t <= keys_.front().time) return keys_.front().value;
    if (t >= keys_.back().time) return keys_.back().value;
    for (size_t i = 1; i < keys_.size(); ++i) {
      const Key& b = keys_[i];
      if (t <= b.time) {
        const Key& a = keys_[i - 1];
        const float span = b.time - a.time;
        const float u = span > 0 ? (t - a.time) / span : 1.0f;
        return a.value + (b.value - a.value) * u;
      }
    }
    return keys_.back().value;
  }
  std::vector<Key>& Keys() { return keys_; }
  const std::vector<Key>& Keys() const { return keys_; }
  bool operator==(const Curve& o) const {
    if (keys_.size() != o.keys_.size()) return false;
    for (size_t i = 0; i < keys_.size(); ++i)
      if (keys_[i].time != o.keys_[i].time || keys_[i].value != o.keys_[i].value) return false;
    return true;
  }

 private:
  std::vector<Key> keys_;
};

}  // namespace engine
