// The silent device: used when there is no sound card, when sound is not wanted, and in tests.
#include "engine/audio/Audio.h"

namespace engine {
namespace {
class NullDevice final : public AudioDevice {
 public:
  bool Open() override { return true; }
  std::string_view Name() const override { return "silent"; }
  bool NeedsClips() const override { return false; }
  void Play(const Clip&, float) override {}
  void StartMusic(const Clip&, float) override {}
  void StopMusic() override {}
  void SetMusicGain(float) override {}
  void Pause(bool) override {}
  void Update() override {}
};
}  // namespace

std::unique_ptr<AudioDevice> MakeNullDevice() { return std::make_unique<NullDevice>(); }

}  // namespace engine
