// Through OpenAL Soft's loopback device: what the sound manager plays reaches the mixed output,
// and a raised "stepa" comes out faster.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "audio/sound_manager.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/core/engine.h"
#include "platform/core/settings.h"
#include "platform/log/log.h"

namespace {

constexpr int kRate = 22050;

class LoopbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::SetAssetRoot(TOYHUNT_ASSET_DIR);
    plat::log::SetPrintToStderr(false);
    std::string error;
    auto system = plat::AudioSystem::Loopback(kRate, error);
    if (!system) GTEST_SKIP() << error;
    audio = &e.AddSystem(std::move(system));
    ASSERT_TRUE(e.UseBuildList(std::string(TOYHUNT_FIXTURE_DIR) + "/sound/build.json", error))
        << error;
    ASSERT_TRUE(e.LoadSceneAtOnce(0));
    manager = SoundManager::instance.get();
    ASSERT_NE(manager, nullptr);
    // The ambience source would mix in too.
    for (plat::SoundEmitter* s : plat::AllSoundEmitters())
      if (&s->object() != &manager->object()) s->SetEnabled(false);
  }
  void TearDown() override { plat::log::SetPrintToStderr(true); }

  static float Peak(const std::vector<float>& v) {
    float m = 0;
    for (float x : v) m = std::max(m, std::fabs(x));
    return m;
  }
  // Frames mixed until the source stops on its own, in small blocks.
  int FramesUntilStopped(plat::SoundEmitter& src, std::vector<float>* all = nullptr) {
    constexpr int kBlock = 16;
    int frames = 0;
    std::vector<float> block;
    while (src.IsSounding() && frames < kRate * 10) {
      audio->Render(kBlock, block);
      if (all) all->insert(all->end(), block.begin(), block.end());
      frames += kBlock;
    }
    return frames;
  }
  static int ZeroCrossings(const std::vector<float>& stereo) {
    int n = 0;
    for (size_t i = 2; i < stereo.size(); i += 2) n += (stereo[i - 2] < 0) != (stereo[i] < 0);
    return n;
  }

  plat::Engine e;
  plat::AudioSystem* audio = nullptr;
  SoundManager* manager = nullptr;
};

TEST_F(LoopbackTest, PlayedToyReachesTheOutput) {
  EXPECT_STREQ(audio->backendName(), "loopback");
  std::vector<float> out;
  ASSERT_TRUE(audio->Render(kRate / 10, out));
  EXPECT_EQ(Peak(out), 0.0f);
  manager->Play("toy");
  e.RunFrame(1.0 / 60);
  ASSERT_TRUE(audio->Render(kRate / 2, out));
  EXPECT_GT(Peak(out), 0.05f);
  // Stopped, the output falls silent again.
  manager->sounds[0].audio->Stop();
  audio->Render(kRate / 20, out);  // let the mixer's fade-out pass
  audio->Render(kRate / 10, out);
  EXPECT_LT(Peak(out), 1e-4f);
}

TEST_F(LoopbackTest, RaisedStepaComesOutAtTheRaisedPitch) {
  plat::SoundEmitter& src = *manager->sounds[2].audio;
  manager->Play("stepa");
  ASSERT_FLOAT_EQ(src.pitch, 1.0f);
  std::vector<float> base, raised;
  int atOne = FramesUntilStopped(src, &base);
  // Still within the series (no frame has run): three more plays take it to 1.03; ten more, 1.13.
  for (int i = 0; i < 3; ++i) manager->Play("stepa");
  ASSERT_NEAR(src.pitch, 1.03f, 1e-5);
  int atRaised = FramesUntilStopped(src);
  EXPECT_NEAR(static_cast<double>(atOne) / atRaised, 1.03, 0.006);

  for (int i = 0; i < 10; ++i) manager->Play("stepa");
  ASSERT_NEAR(src.pitch, 1.13f, 1e-5);
  int atHigh = FramesUntilStopped(src, &raised);
  EXPECT_NEAR(static_cast<double>(atOne) / atHigh, 1.13, 0.01);
  // The same waveform, sped up: more zero crossings per second of output.
  double rateOne = static_cast<double>(ZeroCrossings(base)) / atOne;
  double rateHigh = static_cast<double>(ZeroCrossings(raised)) / atHigh;
  EXPECT_NEAR(rateHigh / rateOne, 1.13, 0.05);
}

}  // namespace

namespace {

// Without a sound card (as on the test machines) the device backend gives way to silence with one
// line; with one, it opens quietly.
TEST(AudioDevice, MissingCardFallsBackToSilenceWithOneLine) {
  plat::settings::Set("audio", "openal");
  plat::log::ClearCapture();
  plat::log::SetPrintToStderr(false);
  auto system = plat::AudioSystem::FromSettings();
  plat::log::SetPrintToStderr(true);
  plat::settings::Clear();
  const auto& lines = plat::log::Captured();
  if (std::string(system->backendName()) == "simulated") {
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "audio: OpenAL: no sound device; playing silently");
    EXPECT_EQ(lines[0].level, plat::log::Level::Info);
  } else {
    EXPECT_STREQ(system->backendName(), "openal");
    EXPECT_TRUE(lines.empty());
  }
}

}  // namespace
