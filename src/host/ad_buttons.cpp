/*
 * Connects menu buttons to the ADSS bridge and to unlock values stored under object names.
 * Clicking a locked button leaves a reward action on the bridge and then asks for a video; when
 * the host reports back, the bridge runs that action, which stores 1 and opens the mode or hides
 * the badge. The bridge holds one action at a time, so it must be set before the request, and the
 * latest one wins. Click listeners hold a reference to their component and do nothing once it is
 * gone.
 */
#include "host/ad_buttons.h"

#include <array>
#include <utility>

#include "host/adss.h"
#include "platform/log/log.h"
#include "saved/keys.h"
#include "util/game_util.h"

namespace game {
namespace {

constexpr plat::Color kUnlocked{1, 1, 1, 1};
constexpr plat::Color kLocked{0.5f, 0.5f, 0.5f, 1};

// Button object name -> the scene it opens, compared in this order.
constexpr std::array<std::pair<const char*, const char*>, 6> kModes{{
    {"按钮_挑战关卡", "场景_挑战关卡选择"},
    {"按钮_双人模式", "场景_PVP_前院白天"},
    {"按钮_沙盒后院", "场景_沙盒_后院"},
    {"按钮_沙盒前院", "场景_沙盒"},
    {"按钮_关卡_病毒式扩散", "场景_挑战_病毒性扩散"},
    {"按钮_关卡_蘑菇派对", "场景_挑战_蘑菇派对"},
}};

void Tint(plat::Button& button, const plat::Color& color) {
  // A button without an Image on its own object keeps its look.
  if (auto* image = button.object().Get<plat::Image>()) image->color = color;
}

}  // namespace

// ---- ShowAD ---------------------------------------------------------------------------------

void ShowAD::OnEnabled() {
  if (isEnableShow) ADSS::Ins()->ShowCustomAd();
}

void ShowAD::ShowCustomAd() {
  ADSS::Ins()->ShowCustomAd();
}
void ShowAD::ShowYS() {
  ADSS::Ins()->ShowCustomAd();
}
void ShowAD::ShowBaoXiang() {
  GameUtil::ShowCustomAdThen({}, &object());
}
void ShowAD::StartGame() {
  ADSS::Ins()->StartGame();
}
void ShowAD::CleanPackageData() {
  ADSS::Ins()->CleanPackageData();
}

void ShowAD::Show_JL() {
  // The empty action replaces whatever an earlier request left on the bridge, so this video cannot
  // run an old unlock.
  ADSS::Ins()->rewardCallback = [] {};
  ADSS::Ins()->ShowAD_JL();
}

// The load does not wait for the advert to close.
void ShowAD::首页() {
  ADSS::Ins()->ShowCustomAd();
  CallLater("GoToLoading", 2);
}

void ShowAD::AddToDesk() {}

void ShowAD::GoToLoading() {
  plat::engine().RequestSceneLoad("Loading 1");
}

void ShowAD::Describe(plat::TypeBuilder<ShowAD>& t) {
  t.field(&ShowAD::isEnableShow, "isEnableShow");
  t.field(&ShowAD::isAddTodesk, "isAddTodesk");
  t.field(&ShowAD::playGo, "playGo");
  t.op(&ShowAD::ShowCustomAd, "ShowCustomAd");
  t.op(&ShowAD::ShowYS, "ShowYS");
  t.op(&ShowAD::ShowBaoXiang, "ShowBaoXiang");
  t.op(&ShowAD::StartGame, "StartGame");
  t.op(&ShowAD::CleanPackageData, "CleanPackageData");
  t.op(&ShowAD::Show_JL, "Show_JL");
  t.op(&ShowAD::首页, "首页");
  t.op(&ShowAD::AddToDesk, "AddToDesk");
  // Keep this name equal to the string that 首页 passes to CallLater.
  t.op(&ShowAD::GoToLoading, "GoToLoading");
}

// ---- ShowJlVideo ----------------------------------------------------------------------------

void ShowJlVideo::OnCreated() {
  // Works on the buttons listed in scene data, so they show their stored state before OnFirstRun
  // rebuilds the list.
  for (const auto& ref : objs)
    if (plat::Button* b = ref.get())
      Tint(*b, saved::Unlocks::Get(b->object().name()) != 0 ? kUnlocked : kLocked);
}

void ShowJlVideo::OnFirstRun() {
  // From here on the list holds the buttons found in this object's tree, in the order they were
  // collected. That order decides which ones the free count below unlocks: with unClockNum 2, the
  // first two get a stored 1 and the rest keep their state.
  objs.clear();
  for (plat::Button* b : GameUtil::CollectInTree<plat::Button>(object())) objs.emplace_back(b);

  // More free modes than buttons: the extra count is ignored.
  for (int32_t i = 0; i < unClockNum && static_cast<size_t>(i) < objs.size(); ++i)
    if (plat::Button* b = objs[static_cast<size_t>(i)].get())
      saved::Unlocks::Set(b->object().name(), 1);

  plat::Ref<ShowJlVideo> self(this);
  for (const auto& ref : objs) {
    plat::Button* b = ref.get();
    if (!b) continue;
    // Has to follow the loop that stores the free unlocks, or free modes would get a video badge
    // too.
    if (saved::Unlocks::Get(b->object().name()) == 0) {
      if (VideoImg) {
        plat::SceneObject* badge = plat::engine().CopyTemplate(VideoImg, {}, {}, nullptr);
        if (badge) {
          badge->SetParent(&b->object(), true);
          badge->SetActiveFlag(true);
          // Set after parenting, so that zero means the button's own origin.
          badge->SetLocalPosition({0, 0, 0});
        }
      }
      Tint(*b, kLocked);
    } else {
      Tint(*b, kUnlocked);
    }
    // All buttons share one handler, which finds out for itself which one was clicked.
    b->onClick.AddListener([self] {
      if (ShowJlVideo* v = self.get()) v->OnModeButtonClick();
    });
  }
}

// The clicked button is the event system's selected object.
void ShowJlVideo::OnModeButtonClick() {
  plat::SceneObject* clicked = plat::ui::Selected();
  if (!clicked) return;
  std::string name = clicked->name();
  // Any nonzero value counts as unlocked and opens the mode without a video.
  if (saved::Unlocks::Get(name) != 0) return OpenMode(name);
  // Captures the name by value and not the component or the button, because the reward arrives
  // later and either may be gone by then. The unlock is stored before the scene load is requested.
  ADSS::Ins()->rewardCallback = [name] {
    saved::Unlocks::Set(name, 1);
    OpenMode(name);
  };
  ADSS::Ins()->ShowAD_JL();
}

void ShowJlVideo::OpenMode(const std::string& name) {
  // Names are compared by content and the first match wins: "按钮_沙盒前院" requests "场景_沙盒". A name
  // outside the table loads nothing but is still logged.
  for (const auto& [button, scene] : kModes)
    if (name == button) {
      plat::engine().RequestSceneLoad(scene);
      break;
    }
  plat::log::Info(name);
}

// Every button it will store an unlock under: those of scene data and those below it.
std::string ShowJlVideo::CheckUnlockNames() const {
  std::vector<const plat::Button*> buttons;
  // Empty references go in as null and are skipped in the check below. A button found both ways is
  // merely checked twice.
  for (const auto& ref : objs) buttons.push_back(ref.get());
  for (plat::Button* b : GameUtil::CollectInTree<plat::Button>(object())) buttons.push_back(b);
  for (const plat::Button* b : buttons)
    if (b)
      if (std::string e = saved::UnlockNameError(b->object().name()); !e.empty())
        return plat::PathOf(b->object()) + ": " + e;
  // An empty string means every name passed; otherwise the first bad one is reported with its
  // object path.
  return {};
}

void ShowJlVideo::Describe(plat::TypeBuilder<ShowJlVideo>& t) {
  t.field(&ShowJlVideo::objs, "objs");
  t.field(&ShowJlVideo::unClockNum, "unClockNum");
  t.field(&ShowJlVideo::VideoImg, "VideoImg");
  t.loadCheck([](const ShowJlVideo& v) { return v.CheckUnlockNames(); });
}

// ---- VideoBtn -------------------------------------------------------------------------------

void VideoBtn::OnFirstRun() {
  Refresh();
}

// Runs at first run and again after a reward. The parent object is the item being unlocked, and
// its name is the store key.
void VideoBtn::Refresh() {
  plat::SceneObject* item = object().parent();
  if (!item) return;
  // OnVideoReward stores 1 before calling Refresh, so that call hides the badge and returns here
  // instead of adding a second click listener.
  if (saved::Unlocks::Get(item->name()) == 1) {
    object().SetActiveFlag(false);
    return;
  }
  plat::Ref<VideoBtn> self(this);
  if (auto* button = object().Get<plat::Button>())
    button->onClick.AddListener([self] {
      if (VideoBtn* v = self.get()) v->OnVideoClick();
    });
}

void VideoBtn::OnVideoClick() {
  plat::Ref<VideoBtn> self(this);
  // The action must be in place before the video request. If the badge is destroyed before the
  // reward arrives, the action does nothing.
  ADSS::Ins()->rewardCallback = [self] {
    if (VideoBtn* v = self.get()) v->OnVideoReward();
  };
  ADSS::Ins()->ShowRewardVideoAd();
}

void VideoBtn::OnVideoReward() {
  plat::SceneObject* item = object().parent();
  if (!item) return;
  saved::Unlocks::Set(item->name(), 1);
  Refresh();
}

void VideoBtn::Describe(plat::TypeBuilder<VideoBtn>& t) {
  t.loadCheck([](const VideoBtn& v) {
    const plat::SceneObject* item = v.object().parent();
    // A badge without a parent passes, since Refresh and OnVideoReward also do nothing for it.
    return item ? saved::UnlockNameError(item->name()) : std::string();
  });
}

// ---- showYSAd -------------------------------------------------------------------------------

void showYSAd::OnFirstRun() {
  objs.clear();
  plat::Ref<showYSAd> self(this);
  // The tree is walked once, so buttons added below this object later get neither a list entry nor
  // a listener.
  for (plat::Button* b : GameUtil::CollectInTree<plat::Button>(object())) {
    objs.emplace_back(b);
    b->onClick.AddListener([self] {
      if (showYSAd* s = self.get()) s->OnChildButtonClick();
    });
  }
}

void showYSAd::Describe(plat::TypeBuilder<showYSAd>& t) {
  // Filled at the first run, never from scene data.
  t.property("objs", [](const showYSAd& s) { return s.objs; });
}

static plat::AutoRegister<ShowAD> r1("ShowAD");
static plat::AutoRegister<ShowJlVideo> r2("ShowJlVideo");
static plat::AutoRegister<VideoBtn> r3("VideoBtn");
static plat::AutoRegister<showYSAd> r4("showYSAd");
static plat::AutoRegister<AddToDesk> r5("AddToDesk");

}  // namespace game
