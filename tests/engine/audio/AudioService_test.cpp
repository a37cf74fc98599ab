// The sound service against a recording device: what reaches the device, at what level, how music
// follows the music setting and pausing, and the fallback to silence when no device opens.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// What the service asked of the device; shared so it outlives the device the service destroys.
struct DeviceCalls {
  // The answer Open gives; a test sets it before the service gets round to opening the device.
  bool opens = true;
  // When false the service hands over no clips at all: no preloads, plays or music.
  bool needsClips = true;
  int openCalls = 0;
  std::vector<std::pair<const Clip*, float>> plays;
  std::vector<bool> pauses;
  int musicStarts = 0, musicStops = 0, preloads = 0, updates = 0;
  // Tests compare clips by address, which works because GetClip and MusicClip return the same
  // object for the same sound each time.
  const Clip* music = nullptr;
  // Starts below zero so that a level never sent cannot be mistaken for a muted 0.
  float musicGain = -1.0f;
};

class RecordingDevice final : public AudioDevice {
 public:
  explicit RecordingDevice(std::shared_ptr<DeviceCalls> calls) : calls_(std::move(calls)) {}
  bool Open() override {
    ++calls_->openCalls;
    return calls_->opens;
  }
  std::string_view Name() const override { return "recorder"; }
  bool NeedsClips() const override { return calls_->needsClips; }
  // Counts without noting which clip came, so tests tell the order from how the count grows per
  // frame.
  void Preload(const Clip&) override { ++calls_->preloads; }
  void Play(const Clip& clip, float gain) override { calls_->plays.push_back({&clip, gain}); }
  void StartMusic(const Clip& clip, float gain) override {
    ++calls_->musicStarts;
    calls_->music = &clip;
    // SetMusicGain writes the same field, so it holds the latest level whichever call brought it.
    calls_->musicGain = gain;
  }
  void StopMusic() override { ++calls_->musicStops; }
  void SetMusicGain(float gain) override { calls_->musicGain = gain; }
  void Pause(bool paused) override { calls_->pauses.push_back(paused); }
  void Update() override { ++calls_->updates; }

 private:
  std::shared_ptr<DeviceCalls> calls_;
};

class AudioServiceTest : public ::testing::Test {
 protected:
  // The service is one instance for the whole process: resetting on both sides keeps volume,
  // pause, music setting and device from leaking between tests.
  void SetUp() override { audio.Reset(); }
  void TearDown() override { audio.Reset(); }

  // The device shares `calls` with the test, so `opens` and `needsClips` must be set before this
  // when opening Now, as the device is opened within the call.
  void InitRecording(AudioService::Opening opening = AudioService::Opening::Now) {
    audio.InitWithDevice(std::make_unique<RecordingDevice>(calls), opening);
  }

  AudioService& audio = AudioService::Instance();
  std::shared_ptr<DeviceCalls> calls = std::make_shared<DeviceCalls>();
};

TEST_F(AudioServiceTest, SilentInitSaysSoOnceAndStillRecordsPlays) {
  // The sink has to exist before Init to catch the line Init logs.
  CaptureSink log;
  audio.Init(false);
  EXPECT_TRUE(audio.Initialized());
  EXPECT_EQ(audio.DeviceName(), "silent");
  ASSERT_EQ(log.Entries().size(), 1u);
  EXPECT_EQ(log.Entries()[0].level, LogLevel::Info);
  EXPECT_NE(log.Entries()[0].text.find("silent"), std::string::npos);

  audio.Play(Sound::Coin);
  audio.Play(Sound::Trap);
  ASSERT_EQ(audio.Played().size(), 2u);
  EXPECT_EQ(audio.Played()[0].sound, Sound::Coin);
  EXPECT_EQ(audio.Played()[1].sound, Sound::Trap);
  // `audible` means the service let the sound through, not that anything was heard: it is true
  // even on the silent device.
  EXPECT_TRUE(audio.Played()[1].audible);
  audio.ClearPlayed();
  EXPECT_TRUE(audio.Played().empty());
}

TEST_F(AudioServiceTest, PlaysReachTheDeviceAtTheirLevelTimesMaster) {
  InitRecording();
  EXPECT_EQ(calls->preloads, kSoundCount + 1);  // every buffer made before the first play
  audio.Play(Sound::Explosion);
  // The first sound went out at master 1, the next goes at half. They differ because a second play
  // of one sound in the same frame would be held back.
  audio.SetMasterVolume(0.5f);
  audio.Play(Sound::Button);
  ASSERT_EQ(calls->plays.size(), 2u);
  EXPECT_EQ(calls->plays[0].first, &GetClip(Sound::Explosion));
  EXPECT_FLOAT_EQ(calls->plays[0].second, AudioService::BaseGain(Sound::Explosion));
  EXPECT_EQ(calls->plays[1].first, &GetClip(Sound::Button));
  EXPECT_FLOAT_EQ(calls->plays[1].second, 0.5f * AudioService::BaseGain(Sound::Button));
  // The music started at kMusicGain under master 1, so the halved level shows that SetMasterVolume
  // also reaches music already playing.
  EXPECT_FLOAT_EQ(calls->musicGain, 0.5f * AudioService::kMusicGain);
}

TEST_F(AudioServiceTest, ADeviceThatMakesNoSoundIsHandedNoClipsAndPlaysAreStillRecorded) {
  calls->needsClips = false;
  InitRecording();
  audio.Play(Sound::Explosion);
  EXPECT_EQ(calls->preloads, 0);
  EXPECT_TRUE(calls->plays.empty());
  EXPECT_EQ(calls->musicStarts, 0);
  // MusicPlaying reports the service's own state, so it is true here although the device was never
  // told to start.
  EXPECT_TRUE(audio.MusicPlaying()) << "the music switch is followed as with any device";
  ASSERT_EQ(audio.Played().size(), 1u);
  EXPECT_TRUE(audio.Played()[0].audible);
}

TEST_F(AudioServiceTest, MasterVolumeStaysInRange) {
  struct Case {
    float in, out;
  };
  // NaN needs its own case: each comparison with it is false, so a plain clamp would let it
  // through. Here it must end as 0, while -1 becomes 0 and 3 becomes 1.
  for (Case c : {Case{0.25f, 0.25f}, Case{-1.0f, 0.0f}, Case{3.0f, 1.0f},
                 Case{std::numeric_limits<float>::quiet_NaN(), 0.0f}}) {
    audio.SetMasterVolume(c.in);
    EXPECT_EQ(audio.MasterVolume(), c.out) << "set " << c.in;
  }
}

TEST_F(AudioServiceTest, MutedPlaysAreRecordedButNotSent) {
  InitRecording();
  audio.SetMasterVolume(0.0f);
  audio.Play(Sound::Coin);
  EXPECT_TRUE(calls->plays.empty());
  // The play is still logged, so a test can see what the game asked for even with the sound down.
  ASSERT_EQ(audio.Played().size(), 1u);
  EXPECT_FALSE(audio.Played()[0].audible);
}

TEST_F(AudioServiceTest, ASoundStartsAtMostOncePerFrame) {
  InitRecording();
  audio.Play(Sound::Coin);
  audio.Play(Sound::Coin);
  audio.Play(Sound::Button);
  // Three asks give two plays: the second Coin is held back, while Button, a different sound,
  // still goes out in the same frame.
  EXPECT_EQ(calls->plays.size(), 2u);
  ASSERT_EQ(audio.Played().size(), 3u);
  EXPECT_TRUE(audio.Played()[0].audible);
  EXPECT_FALSE(audio.Played()[1].audible);
  EXPECT_TRUE(audio.Played()[2].audible);

  // Update ends the frame, and with it the hold on Coin, which then goes out as the third play.
  audio.Update();
  EXPECT_EQ(calls->updates, 1);
  audio.Play(Sound::Coin);
  EXPECT_EQ(calls->plays.size(), 3u);
}

TEST_F(AudioServiceTest, MusicFollowsTheMusicSetting) {
  InitRecording();
  EXPECT_TRUE(audio.MusicEnabled());
  EXPECT_TRUE(audio.MusicPlaying());
  EXPECT_EQ(calls->musicStarts, 1);
  EXPECT_EQ(calls->music, &MusicClip());
  EXPECT_FLOAT_EQ(calls->musicGain, AudioService::kMusicGain);

  // Asking twice must stop the music once: setting the value it already has sends nothing to the
  // device.
  audio.SetMusicEnabled(false);
  audio.SetMusicEnabled(false);
  EXPECT_FALSE(audio.MusicPlaying());
  EXPECT_EQ(calls->musicStops, 1);

  audio.SetMusicEnabled(true);
  EXPECT_TRUE(audio.MusicPlaying());
  // Switching off and on starts the music afresh, unlike a pause, which resumes it without a
  // second start.
  EXPECT_EQ(calls->musicStarts, 2);
}

TEST_F(AudioServiceTest, PauseSilencesEverythingAndResumesTheSameMusic) {
  InitRecording();
  audio.SetPaused(true);
  EXPECT_EQ(calls->pauses, std::vector<bool>{true});
  EXPECT_FALSE(audio.MusicPlaying());
  // A pause leaves the player's setting alone, so the service still knows to go on with the music
  // afterwards.
  EXPECT_TRUE(audio.MusicEnabled());
  audio.Play(Sound::Coin);
  EXPECT_TRUE(calls->plays.empty());
  ASSERT_EQ(audio.Played().size(), 1u);
  EXPECT_FALSE(audio.Played()[0].audible);

  audio.SetPaused(false);
  EXPECT_EQ(calls->pauses, (std::vector<bool>{true, false}));
  EXPECT_TRUE(audio.MusicPlaying());
  EXPECT_EQ(calls->musicStarts, 1);  // resumed where it was, not started over
  EXPECT_EQ(calls->musicStops, 0);
}

TEST_F(AudioServiceTest, MusicTurnedOnWhilePausedWaitsForUnpause) {
  // Set before any device exists: the service keeps the setting and InitRecording then starts no
  // music.
  audio.SetMusicEnabled(false);
  InitRecording();
  EXPECT_EQ(calls->musicStarts, 0);
  audio.SetPaused(true);
  // Under a pause this changes the setting alone; the start reaches the device with
  // SetPaused(false), and as the first one, since there is nothing to resume.
  audio.SetMusicEnabled(true);
  EXPECT_EQ(calls->musicStarts, 0);
  EXPECT_FALSE(audio.MusicPlaying());
  audio.SetPaused(false);
  EXPECT_EQ(calls->musicStarts, 1);
  EXPECT_TRUE(audio.MusicPlaying());
}

TEST_F(AudioServiceTest, ADeviceOpenedWhilePausedStartsPaused) {
  // With no device yet the service remembers the pause and passes it on once one opens, holding
  // the music back until the pause ends.
  audio.SetPaused(true);
  InitRecording();
  EXPECT_EQ(calls->pauses, std::vector<bool>{true});
  EXPECT_EQ(calls->musicStarts, 0);
  audio.SetPaused(false);
  EXPECT_EQ(calls->musicStarts, 1);
}

TEST_F(AudioServiceTest, ADeviceThatWillNotOpenFallsBackToSilence) {
  calls->opens = false;
  CaptureSink log;
  InitRecording();
  EXPECT_TRUE(audio.Initialized());
  EXPECT_EQ(audio.DeviceName(), "silent");
  // The refusing device gets nothing after Open: the silent one has taken its place, and later
  // plays go there.
  EXPECT_EQ(calls->preloads, 0);
  ASSERT_EQ(log.Entries().size(), 1u);
  EXPECT_EQ(log.Entries()[0].level, LogLevel::Info);
  EXPECT_TRUE(log.Contains("recorder would not open"));
  audio.Play(Sound::Crack);
  EXPECT_TRUE(calls->plays.empty());
  // The silent device counts as a working one, so game code sees the same music state with or
  // without sound.
  EXPECT_TRUE(audio.MusicPlaying());
}

TEST_F(AudioServiceTest, NothingSoundsBeforeInitOrAfterShutdown) {
  audio.Play(Sound::Fire);
  EXPECT_FALSE(audio.MusicPlaying());
  InitRecording();
  audio.Shutdown();
  // Readable after Shutdown because the test holds its own share of the calls.
  EXPECT_EQ(calls->musicStops, 1);
  EXPECT_FALSE(audio.Initialized());
  EXPECT_FALSE(audio.MusicPlaying());
  audio.Play(Sound::Fire);
  audio.Update();
  // One play from before Init and one from after Shutdown: neither call clears the log.
  ASSERT_EQ(audio.Played().size(), 2u);
  EXPECT_FALSE(audio.Played()[0].audible);
  EXPECT_FALSE(audio.Played()[1].audible);
  EXPECT_TRUE(calls->plays.empty());
}

// Opened after the first frame: the first frame's Update leaves the device alone, the next one
// opens it, then one clip a frame, the music last (a bar a frame), and the music starts with it.
TEST_F(AudioServiceTest, ADeviceOpenedAfterTheFirstFrameMakesOneClipAFrame) {
  CaptureSink log;
  InitRecording(AudioService::Opening::AfterFirstFrame);
  EXPECT_TRUE(audio.Initialized());
  // Initialized already, yet with no device: the name stays "none" until the opening frame, and
  // nothing is logged before then either.
  EXPECT_EQ(audio.DeviceName(), "none");
  audio.Update();  // the first frame
  EXPECT_EQ(calls->openCalls, 0);
  EXPECT_EQ(log.Count(LogLevel::Info, "Audio:"), 0);

  audio.Update();
  EXPECT_EQ(calls->openCalls, 1);
  EXPECT_EQ(audio.DeviceName(), "recorder");
  EXPECT_TRUE(log.Contains("Audio: playing through recorder"));
  // The opening frame makes no clip, so the work of opening and of the first clip falls on
  // different frames.
  EXPECT_EQ(calls->preloads, 0);
  for (int frame = 1; frame <= kSoundCount; ++frame) {
    audio.Update();
    EXPECT_EQ(calls->preloads, frame);
  }
  // The music clip takes several frames, during which the preload count stands still. The limit of
  // 64 ends the test if the service never becomes warm.
  for (int frame = 0; frame < 64 && !audio.Warm(); ++frame) {
    EXPECT_EQ(calls->musicStarts, 0) << "the music waits for its clip";
    EXPECT_EQ(calls->preloads, kSoundCount);
    audio.Update();
  }
  ASSERT_TRUE(audio.Warm());
  EXPECT_EQ(calls->preloads, kSoundCount + 1);
  EXPECT_EQ(calls->musicStarts, 1);
  EXPECT_EQ(calls->music, &MusicClip());
  EXPECT_TRUE(audio.MusicPlaying());
  // Once warm, a further frame must neither open the device again nor make another clip.
  audio.Update();
  EXPECT_EQ(calls->preloads, kSoundCount + 1);
  EXPECT_EQ(calls->openCalls, 1);
  EXPECT_EQ(log.Count(LogLevel::Info, "Audio:"), 1);
}

// The first touch may come before the device's turn: its sound is heard all the same.
TEST_F(AudioServiceTest, ASoundAskedForBeforeTheDeviceOpensIsPlayedAtOnce) {
  InitRecording(AudioService::Opening::AfterFirstFrame);
  audio.Play(Sound::Start);
  // No Update has run, so it was Play itself that opened the device and sent the clip on without
  // waiting for the others.
  EXPECT_EQ(calls->openCalls, 1);
  ASSERT_EQ(calls->plays.size(), 1u);
  EXPECT_EQ(calls->plays[0].first, &GetClip(Sound::Start));
  EXPECT_FLOAT_EQ(calls->plays[0].second, AudioService::BaseGain(Sound::Start));
  ASSERT_EQ(audio.Played().size(), 1u);
  EXPECT_TRUE(audio.Played()[0].audible);
  EXPECT_EQ(calls->musicStarts, 0) << "the music waits for its clip";
  // Opening early must not upset the rest of the warming up: the remaining frames finish it with
  // no second open and one music start.
  for (int frame = 0; frame < 64 && !audio.Warm(); ++frame) audio.Update();
  EXPECT_TRUE(audio.Warm());
  EXPECT_EQ(calls->openCalls, 1);
  EXPECT_EQ(calls->musicStarts, 1);
}

TEST_F(AudioServiceTest, ALateDeviceFollowsWhatWasSetWhileItWaited) {
  struct Case {
    const char* what;
    bool opens, pausedBefore, musicOn;
    std::vector<bool> pauses;
    int musicStarts;
  };
  // Each row gives whether the device opens, whether the game is paused and music is on while it
  // waits, then the pause calls and music starts expected. The first row expects a single
  // pause(true) and no start.
  for (const Case& c : {Case{"paused while waiting", true, true, true, {true}, 0},
                        Case{"music switched off while waiting", true, false, false, {}, 0},
                        Case{"plain", true, false, true, {}, 1},
                        Case{"will not open", false, false, true, {}, 0}}) {
    audio.Reset();
    // Fresh counts for each row; Reset comes first so the last row's device is gone before its
    // calls are let go.
    calls = std::make_shared<DeviceCalls>();
    calls->opens = c.opens;
    CaptureSink log;
    InitRecording(AudioService::Opening::AfterFirstFrame);
    // In the rows that pass false nothing changes, and no pause call may reach the device for it.
    audio.SetPaused(c.pausedBefore);
    audio.SetMusicEnabled(c.musicOn);
    // Runs all 64 frames instead of stopping when warm, so a second open message, preload or start
    // after that point would be counted too.
    for (int frame = 0; frame < 64; ++frame) audio.Update();
    // True for the device that will not open as well, so code waiting for the sound to be ready is
    // not left waiting.
    EXPECT_TRUE(audio.Warm()) << c.what;
    EXPECT_EQ(calls->pauses, c.pauses) << c.what;
    EXPECT_EQ(calls->musicStarts, c.musicStarts) << c.what;
    EXPECT_EQ(audio.DeviceName(), c.opens ? "recorder" : "silent") << c.what;
    EXPECT_EQ(calls->preloads, c.opens ? kSoundCount + 1 : 0) << c.what;
    EXPECT_EQ(log.Contains("recorder would not open"), !c.opens) << c.what;
    // Follows the setting and the pause, not the device: the row that will not open expects true
    // with 0 music starts.
    EXPECT_EQ(audio.MusicPlaying(), c.musicOn && !c.pausedBefore) << c.what;
  }
}

TEST_F(AudioServiceTest, AWaitingDeviceIsNeverOpenedAfterShutdown) {
  InitRecording(AudioService::Opening::AfterFirstFrame);
  audio.Shutdown();
  EXPECT_FALSE(audio.Initialized());
  // A waiting device opens on the second Update, so four would be enough to open one that Shutdown
  // had left behind.
  for (int frame = 0; frame < 4; ++frame) audio.Update();
  // Play can also open a waiting device early; after Shutdown it must not.
  audio.Play(Sound::Coin);
  EXPECT_EQ(calls->openCalls, 0);
  EXPECT_TRUE(calls->plays.empty());
  ASSERT_EQ(audio.Played().size(), 1u);
  EXPECT_FALSE(audio.Played()[0].audible);
}

TEST_F(AudioServiceTest, PlayedLogStaysBoundedWithoutReallocating) {
  audio.Init(false);
  // Read before the first play: the room must be set aside up front, so that logging a sound never
  // allocates during play.
  const std::size_t capacity = audio.Played().capacity();
  for (int i = 0; i < 1000; ++i) {
    audio.Play(static_cast<Sound>(i % kSoundCount));
    audio.Update();
  }
  EXPECT_GE(audio.Played().size(), AudioService::kPlayedKeep);
  // The log may grow to twice kPlayedKeep before old entries go, which spares a trim on each play.
  EXPECT_LE(audio.Played().size(), 2 * AudioService::kPlayedKeep);
  EXPECT_EQ(audio.Played().capacity(), capacity);
  // Trimming must drop the oldest entries: the last two are still those of i = 999 and 998, in
  // order.
  EXPECT_EQ(audio.Played().back().sound, static_cast<Sound>(999 % kSoundCount));
  EXPECT_EQ(audio.Played()[audio.Played().size() - 2].sound, static_cast<Sound>(998 % kSoundCount));
}

// This machine may have no sound card; either way opening must not crash or print, and the
// service must end up with a working device.
TEST_F(AudioServiceTest, OpenALOpensOrFallsBackQuietly) {
  CaptureSink log;
  ::testing::internal::CaptureStderr();
  audio.Init(true);
  const std::string printed = ::testing::internal::GetCapturedStderr();
  // A sound library can write to stderr by itself, past the log, so the sink alone would not
  // notice.
  EXPECT_EQ(printed, "");
  EXPECT_TRUE(audio.Initialized());
  // One line whichever way it went: the device that opened, or the fall back to silence.
  EXPECT_EQ(log.Count(LogLevel::Info, "Audio:"), 1);
  EXPECT_EQ(log.Count(LogLevel::Warn, ""), 0);
  EXPECT_EQ(log.Count(LogLevel::Error, ""), 0);
  audio.Play(Sound::Coin);
  audio.SetPaused(true);
  audio.SetPaused(false);
  audio.Update();
  audio.Shutdown();
}

// Drives the device directly, without the service's checks in between. Beyond the name it expects
// nothing of the calls except that they run through without a crash.
TEST(OpenALDevice, ExercisesEveryCallWhenADeviceOpens) {
  std::unique_ptr<AudioDevice> device = MakeOpenALDevice();
  if (!device->Open()) GTEST_SKIP() << "no sound device on this machine";
  EXPECT_NE(device->Name().find("OpenAL"), std::string_view::npos);
  // More plays than sources: the oldest ones are taken over.
  for (int i = 0; i < 20; ++i) device->Play(GetClip(static_cast<Sound>(i % kSoundCount)), 0.1f);
  device->StartMusic(MusicClip(), 0.1f);
  device->Pause(true);
  // The service holds sounds back during a pause, so this case reaches the device only when it is
  // called directly.
  device->Play(GetClip(Sound::Coin), 0.1f);
  device->Pause(false);
  device->Update();
  device->SetMusicGain(0.05f);
  device->StopMusic();
  // Starting again after a stop checks that StopMusic leaves the device able to play music.
  device->StartMusic(MusicClip(), 0.1f);
  device->Update();
}

}  // namespace
}  // namespace engine
