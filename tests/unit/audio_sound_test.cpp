// The sound manager, ambience rotation and footsteps on the simulated backend, through the
// fixture scenes in tests/fixtures/sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "audio/ambmanager.h"
#include "audio/btnctr.h"
#include "audio/sound_manager.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/core/engine.h"
#include "platform/core/journal.h"
#include "platform/data/scene_file.h"
#include "platform/diag/probe.h"
#include "platform/log/log.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Loads the first fixture scene into a new engine and keeps the manager found there. Tests drive
// time by hand through Frames and read the results from the sources, the journal and the captured
// log.
class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::SetAssetRoot(TOYHUNT_ASSET_DIR);
    // The steps scene carries a Probe, which the app registers at start-up.
    if (!plat::TypeRegistry::Global().Find("Probe")) plat::diag::RegisterTypes();
    // Journal and log capture are shared by the whole process, so entries left by an earlier test
    // would be counted in this one.
    plat::journal::Clear();
    plat::log::ClearCapture();
    plat::log::SetPrintToStderr(false);
    std::string error;
    // The build list comes first, because the scene index below is looked up in it.
    ASSERT_TRUE(e.UseBuildList(std::string(TOYHUNT_FIXTURE_DIR) + "/sound/build.json", error))
        << error;
    ASSERT_TRUE(e.LoadSceneAtOnce(0));
    manager = SoundManager::instance.get();
    ASSERT_NE(manager, nullptr);
  }
  void TearDown() override { plat::log::SetPrintToStderr(true); }

  void Frames(int n, double dt = kFrame) {
    for (int i = 0; i < n; ++i) e.RunFrame(dt);
  }
  // The source belonging to a table entry; at() throws if the fixture's table is shorter than the
  // index.
  plat::SoundEmitter& Source(size_t entry) { return *manager->sounds.at(entry).audio; }
  std::vector<std::string> Played() { return plat::journal::Entries("sound"); }
  int Count(const std::string& name) {
    auto p = Played();
    return static_cast<int>(std::count(p.begin(), p.end(), name));
  }
  // Counts captured lines whose whole text equals the given one; a partial match does not count.
  int LogCount(const std::string& text) {
    int n = 0;
    for (const auto& l : plat::log::Captured()) n += l.text == text;
    return n;
  }

  plat::Engine e;
  SoundManager* manager = nullptr;
  // Positions in the fixture's table of six entries. The first two share the name "toy".
  static constexpr size_t kToy = 0, kToy2 = 1, kStepa = 2, kWin = 4;
};

TEST_F(SoundTest, SetUpGivesEachEntryItsOwnSilentSource) {
  EXPECT_TRUE(e.IsPersistent(manager->object()));
  ASSERT_EQ(manager->sounds.size(), 6u);
  for (const Sounds& s : manager->sounds) {
    ASSERT_TRUE(s.audio);
    EXPECT_EQ(&s.audio->object(), &manager->object());
    EXPECT_EQ(s.audio->clip, s.clip);
    EXPECT_FLOAT_EQ(s.audio->volume, s.volume);
    EXPECT_FLOAT_EQ(s.audio->pitch, s.pitch);
    EXPECT_FALSE(s.audio->playOnStart);
    EXPECT_FALSE(s.audio->loop);
    EXPECT_FALSE(s.audio->IsSounding());
  }
}

// The player's effects volume reaches every entry through the mixer; the table's volumes stay.
TEST_F(SoundTest, EffectsChannelScalesEveryEntryWithoutRewritingTheTable) {
  plat::AudioSystem& mixer = plat::AudioSystem::Of(e);
  // Values outside 0 to 1 are clamped, so 7 gives 1 and -1 gives 0, while NaN gives full volume.
  struct Case {
    float set, channel;
  } cases[] = {{0.5f, 0.5f}, {7, 1}, {-1, 0}, {std::nanf(""), 1}};
  for (const Case& c : cases) {
    mixer.SetChannelVolume(plat::audio::Channel::Effects, c.set);
    EXPECT_FLOAT_EQ(mixer.ChannelVolume(plat::audio::Channel::Effects), c.channel) << c.set;
    for (const Sounds& s : manager->sounds) {
      EXPECT_FLOAT_EQ(s.audio->volume, s.volume);
      // The channel is applied on top of the entry's own volume: at 0.5 an entry is mixed at half
      // of it, while the source's volume field keeps its value.
      EXPECT_FLOAT_EQ(mixer.MixedVolume(*s.audio), s.volume * c.channel);
    }
  }
  // The table's sources are effects: the music channel does not reach them.
  mixer.SetChannelVolume(plat::audio::Channel::Music, 0);
  // The NaN case ran last and left the effects channel at 1, so the entry's plain volume is
  // expected.
  EXPECT_FLOAT_EQ(mixer.MixedVolume(Source(kToy)), manager->sounds[kToy].volume);
}

TEST_F(SoundTest, FirstEntryOfADuplicatedNamePlays) {
  for (int i = 0; i < 3; ++i) {
    manager->Play("toy");
    Frames(1);
    EXPECT_TRUE(Source(kToy).IsSounding());
    EXPECT_FALSE(Source(kToy2).IsSounding());
  }
  EXPECT_EQ(Count("toy"), 3);
}

TEST_F(SoundTest, UnknownNameDoesNothing) {
  // Names must match exactly: a different case, a trailing space or an empty name finds no entry,
  // and nothing is journaled.
  for (const char* name : {"nope", "Toy", "toy ", ""}) manager->Play(name);
  Frames(1);
  EXPECT_TRUE(Played().empty());
  for (const Sounds& s : manager->sounds) EXPECT_FALSE(s.audio->IsSounding());
}

TEST_F(SoundTest, StepaPitchRisesOnlyWithinASeries) {
  struct Case {
    int framesApart;
    std::vector<float> pitches;
  };
  // 0.3 s apart keeps the series on; 1.5 s apart lets it end before each play.
  for (const Case& c :
       {Case{18, {1.00f, 1.01f, 1.02f, 1.03f}}, Case{90, {1.00f, 1.00f, 1.00f, 1.00f}}}) {
    // 120 frames are 2 s, longer than the 1 s after which a series ends, so each case starts from
    // pitch 1.
    Frames(120);  // any earlier series ends
    for (float expected : c.pitches) {
      manager->Play("stepa");
      // Read before any frame runs, since Play sets the pitch itself. Each further play in a
      // series adds 0.01, so the fourth is at 1.03.
      EXPECT_NEAR(Source(kStepa).pitch, expected, 1e-4) << "frames apart " << c.framesApart;
      EXPECT_TRUE(Source(kStepa).IsSounding());
      Frames(c.framesApart);
    }
  }
}

TEST_F(SoundTest, StepaSeriesStartsAtOneNotTheEntryPitch) {
  EXPECT_FLOAT_EQ(Source(kStepa).pitch, 0.8f);
  manager->Play("stepa");
  EXPECT_FLOAT_EQ(Source(kStepa).pitch, 1.0f);
  EXPECT_TRUE(manager->still_pitch);
  // 70 frames at 1/60 s are about 1.17 s.
  Frames(70);  // past 1 s: the series ends, the pitch stays where it was
  EXPECT_FALSE(manager->still_pitch);
  EXPECT_FLOAT_EQ(manager->timer, 0.0f);
  EXPECT_FLOAT_EQ(Source(kStepa).pitch, 1.0f);
}

// The name "step" is not taken for "stepa". The second play of the series reaches 1.01, and the
// third reaches 1.02 as if nothing had come between.
TEST_F(SoundTest, OtherPlaysDuringASeriesChangeNothing) {
  manager->Play("stepa");
  Frames(10);
  manager->Play("stepa");
  Frames(10);
  float timer = manager->timer;
  for (const char* name : {"toy", "win", "ghawta", "step"}) manager->Play(name);
  EXPECT_FLOAT_EQ(manager->timer, timer);
  EXPECT_TRUE(manager->still_pitch);
  EXPECT_NEAR(Source(kStepa).pitch, 1.01f, 1e-6);
  EXPECT_FLOAT_EQ(Source(kToy).pitch, 1.0f);
  EXPECT_FLOAT_EQ(Source(kWin).pitch, 1.25f);
  manager->Play("stepa");
  EXPECT_NEAR(Source(kStepa).pitch, 1.02f, 1e-6);
}

TEST_F(SoundTest, SeriesTimerStandsStillAtTimeScaleZero) {
  manager->Play("stepa");
  Frames(30);
  float timer = manager->timer;
  e.SetTimeScale(0);
  // At normal speed these 300 frames would be 5 s and would end the series. With scaled time
  // stopped it stays open, so the next play goes on to 1.01.
  Frames(300);
  EXPECT_FLOAT_EQ(manager->timer, timer);
  EXPECT_TRUE(manager->still_pitch);
  manager->Play("stepa");
  EXPECT_NEAR(Source(kStepa).pitch, 1.01f, 1e-6);
}

TEST_F(SoundTest, SourceStopsWhenItsClipHasPlayedThroughAtItsPitch) {
  // "win" lasts 2.6 s; at pitch 1.25 it plays for 2.08 s of real time, time scale aside.
  e.SetTimeScale(0);
  manager->Play("win");
  // 20 frames of 0.1 s make 2.0 s, just short of 2.08 s; the one after them reaches 2.1 s and the
  // source has stopped.
  Frames(20, 0.1);
  EXPECT_TRUE(Source(kWin).IsSounding());
  Frames(1, 0.1);
  EXPECT_FALSE(Source(kWin).IsSounding());
  // Playing again while sounding restarts from the start.
  manager->Play("win");
  Frames(15, 0.1);
  manager->Play("win");
  Frames(15, 0.1);
  // 3.0 s have passed since the first of these two plays, more than the 2.08 s the clip lasts. It
  // still sounds only because the second play began it again 1.5 s ago.
  EXPECT_TRUE(Source(kWin).IsSounding());
}

TEST_F(SoundTest, FootstepsEveryHalfSecondAndOnceAtTimeScaleZero) {
  ASSERT_TRUE(e.LoadSceneAtOnce(1));
  // The manager's object is persistent, so it survives the scene change and the footsteps play
  // through the same table.
  EXPECT_EQ(SoundManager::instance.get(), manager);
  // 0.125 is exact in binary, so four frames make exactly 0.5 s and the step count does not hang
  // on rounding.
  Frames(16, 0.125);  // 2 s: steps at 0, 0.5, 1.0, 1.5
  EXPECT_EQ(Count("step"), 4);

  // The idle walker's countdown went below 0: its first step sounds at once.
  auto walkers = e.FindAll<btnctr>();
  ASSERT_EQ(walkers.size(), 2u);
  btnctr& idle = *walkers[1];
  EXPECT_LT(idle.countdown, 0.0f);
  // The first walker is silenced, so the single step counted below can only come from the idle
  // one.
  walkers[0]->pressed = false;
  idle.pressed = true;
  plat::journal::Clear();
  Frames(1, 0.125);
  EXPECT_EQ(Count("step"), 1);

  plat::journal::Clear();
  walkers[0]->pressed = true;
  // A countdown of 0 makes a step due in the next frame. After it the countdown cannot run down
  // while scaled time stands still, so 100 frames bring no second step.
  walkers[0]->countdown = 0;
  idle.pressed = false;
  e.SetTimeScale(0);
  Frames(100, 0.125);
  EXPECT_EQ(Count("step"), 1);
}

TEST_F(SoundTest, AmbienceRotatesOverFiveClips) {
  auto* amb = e.FindFirst<ambmanager>();
  ASSERT_NE(amb, nullptr);
  plat::SoundEmitter* src = amb->object().Get<plat::SoundEmitter>();
  Frames(1);
  EXPECT_TRUE(src->IsSounding());
  EXPECT_EQ(src->clip, amb->a[0]);
  std::vector<int> order;
  const plat::SoundClipAsset* last = src->clip.get();
  // Watches for changes of clip and notes each new clip's position in the list. The 400 frames cap
  // the wait at 40 s should the rotation stall.
  for (int i = 0; i < 400 && order.size() < 7; ++i) {
    Frames(1, 0.1);
    if (src->clip.get() != last) {
      last = src->clip.get();
      auto it = std::find(amb->a.begin(), amb->a.end(), src->clip);
      order.push_back(static_cast<int>(it - amb->a.begin()));
      EXPECT_TRUE(src->IsSounding());
    }
  }
  // The sixth clip of the fixture is never reached.
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 0, 1, 2}));
  // One line for each of the seven changes; the first clip started without one.
  EXPECT_EQ(LogCount("playing"), 7);
}

// A paused source reports that it is not sounding, just like a finished one, so the rotation moves
// on to the next clip instead of waiting for a resume.
TEST_F(SoundTest, PausedAmbienceCountsAsNotPlaying) {
  auto* amb = e.FindFirst<ambmanager>();
  plat::SoundEmitter* src = amb->object().Get<plat::SoundEmitter>();
  Frames(1);
  src->Pause();
  EXPECT_TRUE(src->isPaused());
  EXPECT_FALSE(src->IsSounding());
  Frames(1);
  EXPECT_EQ(src->clip, amb->a[1]);
  EXPECT_TRUE(src->IsSounding());
  EXPECT_EQ(LogCount("playing"), 1);
}

TEST_F(SoundTest, LaterManagerGoesWithItsObjectAndAddsNoSources) {
  size_t sourcesBefore = e.FindAll<plat::SoundEmitter>(true).size();
  ASSERT_TRUE(e.LoadSceneAtOnce(2));
  plat::SceneObject* second = nullptr;
  // Looked up before any frame runs: the later manager's object is already marked for destruction
  // but still stands among the roots.
  for (plat::SceneObject* r : e.Roots())
    if (r->name() == "Sound2") second = r;
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->DestroyPending());
  EXPECT_EQ(second->Get<plat::SoundEmitter>(), nullptr);
  // This frame removes the object, so second must not be used from here on; the check below goes
  // by name.
  Frames(1);
  for (plat::SceneObject* r : e.Roots()) EXPECT_NE(r->name(), "Sound2");
  EXPECT_EQ(SoundManager::instance.get(), manager);
  EXPECT_EQ(e.FindAll<SoundManager>(true).size(), 1u);
  // The first scene's ambience went with it; the second scene brought its own one source.
  EXPECT_EQ(e.FindAll<plat::SoundEmitter>(true).size(), sourcesBefore);
  // The surviving manager has no entry called "late", so only "toy" reaches the journal. The later
  // manager's table was not merged into the first.
  manager->Play("late");
  manager->Play("toy");
  EXPECT_EQ(Played(), std::vector<std::string>{"toy"});
}

TEST_F(SoundTest, TemplatesHoldTheWholeTable) {
  std::string error;
  plat::TemplateRef ambience{
      plat::ReadTemplateFile(plat::AssetPath("templates/ambience.json"), error)};
  ASSERT_TRUE(ambience) << error;
  plat::SceneObject* amb = e.CopyTemplate(ambience, {}, {});
  ASSERT_NE(amb, nullptr);
  EXPECT_EQ(amb->Get<ambmanager>()->a.size(), 5u);

  plat::TemplateRef tpl{
      plat::ReadTemplateFile(plat::AssetPath("templates/sound_manager.json"), error)};
  ASSERT_TRUE(tpl) << error;
  // The fixture's manager already exists, which makes this copy a later one. Its table is read at
  // once, before a frame could remove it.
  SoundManager* fromTemplate = e.CopyTemplate(tpl, {}, {})->Get<SoundManager>();
  std::vector<std::string> names;
  for (const Sounds& s : fromTemplate->sounds) {
    names.push_back(s.name);
    EXPECT_TRUE(s.clip) << s.name;
  }
  // Sorted so that the order in the template does not matter, while a missing, extra or repeated
  // name still fails.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"ghawta", "step", "stepa", "toy", "win"}));
}

// Uses no fixture, so no scene brings a manager and the shared pointer is empty. PlayShared must
// then return without a journal entry.
TEST(SoundManagerAlone, PlayWithoutAManagerIsDropped) {
  plat::Engine e;
  plat::journal::Clear();
  EXPECT_FALSE(SoundManager::instance);
  SoundManager::PlayShared("toy");
  EXPECT_TRUE(plat::journal::Entries("sound").empty());
}

TEST(AudioSourceQuery, ListsSourcesOnActiveObjectsInEngineOrder) {
  plat::Engine e;
  auto& a = e.CreateObject("a");
  auto& b = e.CreateObject("b");
  auto& c = e.CreateObject("c");
  auto& sa = a.Add<plat::SoundEmitter>();
  b.Add<plat::SoundEmitter>();
  auto& sc = c.Add<plat::SoundEmitter>();
  b.SetActiveFlag(false);
  // The source on b is left out because its object is inactive; the others come in the order their
  // objects were created.
  EXPECT_EQ(plat::AllSoundEmitters(), (std::vector<plat::SoundEmitter*>{&sa, &sc}));
  // No audio system was added to this engine, and Of still yields one, with the simulated backend.
  EXPECT_STREQ(plat::AudioSystem::Of(e).backendName(), "simulated");
}

}  // namespace
