// Cost of the sound service in a steady frame (must not allocate), of playing on OpenAL when a
// device opens, and of synthesising the clips at start-up.
#include <benchmark/benchmark.h>

#include "engine/audio/Audio.h"
#include "support/CountingAllocator.h"

namespace {
using engine::AudioService;
using engine::Sound;

// A frame with a few effects on the silent device: recording and mixing bookkeeping only.
void BM_ServiceFrame(benchmark::State& state) {
  AudioService& audio = AudioService::Instance();
  audio.Reset();
  audio.Init(false);
  for (int i = 0; i < 600; ++i) {  // warm: the played log reaches its steady size
    audio.Play(Sound::Coin);
    audio.Update();
  }
  EMBER_COUNT_ALLOCS_BEGIN();
  for (auto _ : state) {
    audio.Play(Sound::Coin);
    audio.Play(Sound::StoneHit);
    audio.Play(Sound::Coin);  // second coin in the frame is dropped
    audio.Update();
  }
  EMBER_COUNT_ALLOCS_END(state);
  audio.Reset();
}
BENCHMARK(BM_ServiceFrame);

// Starting an effect on a real OpenAL source (skipped when there is no sound device).
void BM_OpenALPlay(benchmark::State& state) {
  std::unique_ptr<engine::AudioDevice> device = engine::MakeOpenALDevice();
  if (!device->Open()) {
    state.SkipWithError("no sound device");
    return;
  }
  const engine::Clip& clip = engine::GetClip(Sound::Button);
  device->Preload(clip);
  device->Play(clip, 0.0f);
  EMBER_COUNT_ALLOCS_BEGIN();
  for (auto _ : state) device->Play(clip, 0.0f);
  EMBER_COUNT_ALLOCS_END(state);
}
BENCHMARK(BM_OpenALPlay);

void BM_SynthesizeEffects(benchmark::State& state) {
  for (auto _ : state)
    for (int i = 0; i < engine::kSoundCount; ++i)
      benchmark::DoNotOptimize(engine::SynthesizeClip(static_cast<Sound>(i)));
}
BENCHMARK(BM_SynthesizeEffects)->Unit(benchmark::kMillisecond);

void BM_SynthesizeMusic(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(engine::SynthesizeMusic());
}
BENCHMARK(BM_SynthesizeMusic)->Unit(benchmark::kMillisecond);

}  // namespace
