/*
 * Runs the reward screens of a persistent UI object: a daily sign-in, a prize wheel, and a wallet
 * of coins and tili. Start-up finds the panels, wires their buttons and stops at the first
 * required piece that is missing, so the order of its steps decides what still works. Balances and
 * sign-in progress live in the saved keys, while the sign-in and wheel handlers share state
 * objects that lead back to the component. A spin is a per-frame step kept in `a`, which empties
 * itself once the disc rests in the drawn sector.
 */
#include "rewards/ad_more.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/core/random.h"
#include "platform/log/log.h"
#include "saved/keys.h"

namespace rewards {

// Kept for the life of the process and not saved: the first signInit opens the sign-in panel, and
// later ones in the same run start with it closed.
bool AdMore::onceGame = true;

namespace {

// Stored balances are 32-bit; sums wrap like the stored type instead of overflowing.
int32_t AddWrap(int32_t x, int64_t y) {
  // The sum is formed in 64 bits and cut to its low 32, so 2147483647 + 1 gives -2147483648.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(x) + y));
}

// Null in gives null out, so nested lookups need only one check at the end.
plat::SceneObject* Child(plat::SceneObject* parent, std::string_view name) {
  return parent ? parent->FindChild(name) : nullptr;
}

plat::SceneObject* ChildAt(plat::SceneObject* parent, int64_t index) {
  // A negative index would turn into a huge size_t in the cast, so it is refused first.
  if (!parent || index < 0) return nullptr;
  return parent->Child(static_cast<size_t>(index));
}

// Adds a click handler to the button on `object`; false when there is no button to wire.
bool Wire(plat::SceneObject* object, std::function<void()> handler) {
  plat::Button* button = object ? object->Get<plat::Button>() : nullptr;
  if (!button) return false;
  button->onClick.AddListener(std::move(handler));
  return true;
}

// Direct children are tested before descending, child by child, depth first; the root is not.
plat::SceneObject* FindDeep(plat::SceneObject* root, std::string_view name) {
  if (!root) return nullptr;
  if (plat::SceneObject* direct = root->FindChild(name)) return direct;
  for (plat::SceneObject* child : root->Children())
    if (plat::SceneObject* hit = FindDeep(child, name)) return hit;
  return nullptr;
}

bool SetText(const plat::Ref<plat::Text>& text, int64_t value) {
  plat::Text* t = text.get();
  if (!t) return false;
  t->text = std::to_string(value);
  return true;
}

// A handler that calls into the component while it lives: buttons may outlive it.
template <class F>
std::function<void()> Bound(AdMore* self, F f) {
  plat::Ref<AdMore> ref(self);
  return [ref, f] {
    if (AdMore* m = ref.get()) f(*m);
  };
}

std::optional<int64_t> ParseDecimal(std::string_view s) {
  int64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole text must be a number: "12a", an empty text, a leading plus and values beyond 64
  // bits are all refused, while a minus is accepted.
  if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
  return v;
}

}  // namespace

// A UTC instant, not local wall-clock time: a change of the local offset (daylight saving) would
// count an hour that did not pass, or stall regeneration for one.
int64_t WalletNowMs() {
  return plat::clock::NowUtcMs();
}

int32_t SectorForDraw(int x) {
  // Tested from the top down, so the first match wins. Over draws 0 to 100, sector 7 covers 45
  // values (11 to 55), sectors 0, 2, 5 and 6 cover 10 each, sector 4 covers 7, sector 1 covers 5
  // and sector 3 covers 4.
  if (x >= 96) return 1;
  if (x >= 86) return 0;
  if (x >= 76) return 6;
  if (x >= 66) return 5;
  if (x >= 56) return 2;
  if (x >= 11) return 7;
  if (x >= 4) return 4;
  return 3;
}

// ---- Start-up ----------------------------------------------------------------------------------

void AdMore::OnFirstRun() {
  // Destruction completes at the end of the frame, so this start-up runs to its end either way.
  auto all = plat::engine().FindAll<AdMore>();
  if (all.size() >= 2) plat::engine().Destroy(all.front()->object());
  plat::engine().MarkPersistent(object());
  签到 = object().FindChild("签到");
  抽奖 = object().FindChild("抽奖");
  // A step that misses its UI abandons the rest of the start-up.
  if (!signInit()) return;
  if (!raffleInit()) return;
  if (!tiliInit()) return;
  // The interval matches the 120000 ms per point in recoverTiLiChecked. The direct call that
  // follows credits the time since the stored beforeTime at once, without waiting for the first
  // repeat.
  CallRepeating("recoverTiLi", 120, 120);
  if (!recoverTiLiChecked()) return;
  if (!SetText(金币Txt, saved::kWalletCoin.Get())) return;
  if (!Wire(Child(Child(object().FindChild("主页"), "金币"), "金币激励"),
            Bound(this, [](AdMore& m) { m.coinReward(); })))
    return;
  // The result is ignored, unlike in the steps above: a missing panel costs only this one button.
  Wire(Child(object().FindChild("金币不足"), "金币激励"),
       Bound(this, [](AdMore& m) { m.coinReward(); }));
}

void AdMore::OnFrame() {
  // A copy: the step may empty the slot while it runs.
  if (a) {
    auto step = a;
    step();
  }
}

// ---- Wallet ------------------------------------------------------------------------------------

bool AdMore::tiliInit() {
  if (!Wire(Child(Child(object().FindChild("主页"), "体力"), "体力激励"),
            Bound(this, [](AdMore& m) { m.tiliReward(); })))
    return false;
  // The saved flag makes the default a one-time grant; without it a player who had spent
  // everything would be refilled at each start.
  if (saved::kTiLiFirst.Get() == 0) {
    saved::kTiLiFirst.Set(1);
    saved::kTiLi.Set(defaultTiLi);
  }
  体力 = object().FindChild("体力");
  plat::SceneObject* window = ChildAt(体力.get(), 0);
  // This button is found by position, not by name, so reordering the children of the window breaks
  // the wiring.
  if (!Wire(ChildAt(ChildAt(window, 0), 0), [] { plat::engine().RequestSceneLoad("Home"); }))
    return false;
  if (!Wire(Child(window, "视频体力"), Bound(this, [](AdMore& m) { m.tiliReward(); })))
    return false;
  return Wire(Child(window, "金币体力"), Bound(this, [](AdMore& m) { m.coinToTiLi(); }));
}

void AdMore::recoverTiLi() {
  recoverTiLiChecked();
}

bool AdMore::recoverTiLiChecked() {
  int64_t now = WalletNowMs();
  std::string stored = saved::kBeforeTime.Text();
  int64_t last = now;
  if (auto parsed = ParseDecimal(stored)) {
    last = *parsed;
  } else {
    // Nothing would ever be stored again and regeneration would stop for good: restart it from now
    // and grant nothing for the unknown past.
    plat::log::Error("beforeTime is not a decimal integer (\"" + stored +
                     "\"); regeneration restarts now");
    saved::kBeforeTime.Set(now);
  }
  // Difference as the stored 64-bit type wraps; the count is then narrowed to 32 bits.
  auto diff = static_cast<int64_t>(static_cast<uint64_t>(now) - static_cast<uint64_t>(last));
  // One point per full 120000 ms: 300000 ms gives 2. If the clock was set back the difference is
  // negative and nothing is granted.
  auto gained = static_cast<int32_t>(diff / 120000);
  plat::log::Info("增加的体力" + std::to_string(gained));
  int32_t tili = saved::kTiLi.Get();
  // Timed gains apply only up to 9 and stop at 10: with 9 stored and 4 gained the result is 10.
  // The stored time moves only when points are granted, so gaps shorter than one interval add up
  // over several calls.
  if (gained >= 1 && tili <= 9) {
    saved::kTiLi.Set(
        static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(tili) + gained, 10)));
    saved::kBeforeTime.Set(now);
  }
  return SetText(体力Txt, saved::kTiLi.Get());
}

bool AdMore::coinReward() {
  int32_t coin = AddWrap(saved::kWalletCoin.Get(), 10);
  saved::kWalletCoin.Set(coin);
  return showCoin(coin);
}

bool AdMore::tiliReward() {
  // The limit of 10 belongs to timed regeneration only, so this reward can go past it: 8 becomes
  // 13.
  int32_t tili = AddWrap(saved::kTiLi.Get(), 5);
  saved::kTiLi.Set(tili);
  return SetText(体力Txt, tili);
}

bool AdMore::coinToTiLi() {
  int32_t c = AddWrap(saved::kWalletCoin.Get(), -10);
  // The price of 10 is taken off a local copy first. With 9 coins that gives -1, so the panel
  // opens and nothing is stored; with exactly 10 it gives 0 and the exchange goes through.
  if (c < 0) {
    plat::SceneObject* panel = object().FindChild("金币不足");
    if (!panel) return false;
    panel->SetActiveFlag(true);
    return true;
  }
  saved::kWalletCoin.Set(c);
  if (!SetText(金币Txt, saved::kWalletCoin.Get())) return false;
  int32_t tili = AddWrap(saved::kTiLi.Get(), 1);
  saved::kTiLi.Set(tili);
  if (!SetText(体力Txt, tili)) return false;
  plat::SceneObject* notice = Child(体力.get(), "获得体力");
  if (!notice) return false;
  notice->SetActiveFlag(true);
  return true;
}

// Checks and spends in one call: true means a point is already gone, so the caller must not take
// another. A balance of 1 is enough and leaves 0.
bool AdMore::judgeHaveTiLi() {
  int32_t t = saved::kTiLi.Get();
  if (t < 1) {
    if (plat::SceneObject* panel = 体力.get()) panel->SetActiveFlag(true);
    return false;
  }
  saved::kTiLi.Set(t - 1);
  plat::log::Info("当前体力" + std::to_string(t - 1));
  return true;
}

bool AdMore::showCoin(int32_t coin) {
  // Zero asks for the stored balance, which is how the claims call this after paying. A balance
  // that really is 0 shows correctly too, because coinReward stores it before calling.
  return SetText(金币Txt, coin != 0 ? coin : saved::kWalletCoin.Get());
}

void AdMore::isShow(bool show) {
  if (plat::SceneObject* first = object().Child(0)) first->SetActiveFlag(show);
}

// ---- Sign-in -----------------------------------------------------------------------------------

bool AdMore::signInit() {
  plat::SceneObject* panel = 签到.get();
  if (!panel) return false;
  panel->SetActiveFlag(onceGame);
  onceGame = false;
  // Must be set before JudgeSign and showSigned, which walk its children by index.
  主签到 = panel->FindChild("主签到");
  if (!主签到) return false;
  if (!JudgeSign()) return false;
  return showSigned().has_value();
}

bool AdMore::JudgeSign() {
  // The handlers hold this shared state instead of the component and test `owner` before a claim,
  // so a press after the component is gone pays nothing.
  auto state = std::make_shared<SignState>();
  state->owner = this;
  sign_ = state;
  int today = plat::clock::NowLocal().day;
  if (saved::kSignInDay.Get() == today) {
    plat::log::Info("oldDay");
    // On a day already claimed, the marks are refreshed but no glow is lit and no claim button is
    // wired.
    return showSigned().has_value();
  }
  plat::log::Info("isNewDay");
  int32_t w = saved::kSignInWeek.Get();
  // A full week is reset on the next new day rather than at the seventh claim, so all seven marks
  // stay visible for the rest of that day.
  if (w >= 7) {
    saved::kSignInWeek.Set(0);
    w = 0;
  }
  for (int32_t i = 0; i < w; ++i) {
    plat::SceneObject* item = ChildAt(主签到.get(), i);
    if (!item || !markSigned(*item)) return false;
  }
  // The count of claimed days is also the index of today's item: after 3 claims, items 0 to 2
  // carry the mark and item 3 glows.
  plat::SceneObject* cur = Child(ChildAt(主签到.get(), w), "guang");
  if (!cur) return false;
  state->cur = cur;
  cur->SetActiveFlag(true);
  plat::SceneObject* dialog = Child(签到.get(), "领取");
  if (!dialog) return false;
  state->领取 = dialog;
  // The glow has no button in scene data; the claim dialog opens from the one added here.
  cur->Add<plat::Button>().onClick.AddListener([state] {
    if (plat::SceneObject* d = state->领取.get()) d->SetActiveFlag(true);
    plat::log::Info("一次");
  });
  auto claim = [state](bool isDouble) {
    if (AdMore* owner = state->owner.get()) owner->signReward(state->cur.get(), isDouble);
  };
  if (!Wire(Child(dialog, "双倍领取"), [claim] { claim(true); })) return false;
  return Wire(Child(dialog, "单倍领取"), [claim] { claim(false); });
}

// Marks the claimed items and returns their count, or nothing when an item or its mark is missing,
// which callers take as a reason to stop.
std::optional<int32_t> AdMore::showSigned() {
  int32_t n = saved::kSignInWeek.Get();
  plat::log::Info("之前累计签到的天数 " + std::to_string(n));
  for (int32_t i = 0; i < n; ++i) {
    plat::SceneObject* mark = Child(ChildAt(主签到.get(), i), "ylq");
    if (!mark) return std::nullopt;
    mark->SetActiveFlag(true);
  }
  return n;
}

bool AdMore::markSigned(plat::SceneObject& sp) {
  plat::SceneObject* glow = sp.FindChild("guang");
  if (!glow) return false;
  glow->SetActiveFlag(false);
  plat::SceneObject* mark = sp.FindChild("ylq");
  if (!mark) return false;
  mark->SetActiveFlag(true);
  return true;
}

bool AdMore::closeGlow(plat::SceneObject& sp) {
  sp.SetActiveFlag(false);
  return showSigned().has_value();
}

void AdMore::signReward(plat::SceneObject* sp, bool isDouble) {
  // `sp` is the glow object itself, not the day's item; it is null if the glow no longer exists.
  if (!sp || !closeGlow(*sp)) return;
  saved::kSignInDay.Set(plat::clock::NowLocal().day);
  saved::kSignInWeek.Set(AddWrap(saved::kSignInWeek.Get(), 1));
  // Read after the increment, so it counts from 1: the third claim gives 3 and pays entry 2 of the
  // table, doubled on request.
  std::optional<int32_t> n = showSigned();
  if (!n) return;
  plat::log::Info("签到成功，奖励处理");
  plat::SceneObject* notice = Child(签到.get(), "签到成功");
  if (!notice) return;
  notice->SetActiveFlag(true);
  // A count outside the reward table pays nothing and keeps the index below in range.
  if (*n < 1 || *n > static_cast<int32_t>(签到金币.size())) return;
  int32_t pay = 签到金币[static_cast<size_t>(*n - 1)] * (isDouble ? 2 : 1);
  saved::kWalletCoin.Set(AddWrap(saved::kWalletCoin.Get(), pay));
  plat::SceneObject* dialog = Child(签到.get(), "领取");
  if (!dialog) return;
  dialog->SetActiveFlag(false);
  showCoin(0);
}

// ---- Wheel -------------------------------------------------------------------------------------

bool AdMore::raffleInit() {
  auto state = std::make_shared<RaffleState>();
  state->owner = this;
  raffle_ = state;
  主抽奖 = Child(抽奖.get(), "主抽奖");
  if (!主抽奖) return false;
  if (!Wire(主抽奖->FindChild("关闭"), [state] { state->isMoving = false; })) return false;
  if (!Wire(主抽奖->FindChild("领取"), [state] {
        if (AdMore* owner = state->owner.get()) owner->spinPress();
      }))
    return false;
  plat::SceneObject* dialog = Child(抽奖.get(), "领取");
  if (!Wire(Child(dialog, "双倍领取"), [state] {
        if (AdMore* owner = state->owner.get()) owner->raffleClaim(true);
      }))
    return false;
  return Wire(Child(dialog, "单倍领取"), [state] {
    if (AdMore* owner = state->owner.get()) owner->raffleClaim(false);
  });
}

int AdMore::drawX() {
  // A forced draw is used once: it is reset to -1, which stands for none, before it is returned.
  if (forcedDraw_ >= 0) {
    int x = forcedDraw_;
    forcedDraw_ = -1;
    return x;
  }
  return plat::random::Range(0, 101);
}

void AdMore::spinPress() {
  auto spin = std::make_shared<SpinState>();
  spin->wheel = raffle_;
  // One spin at a time: the flag stays set until the disc settles or the close button clears it.
  if (raffle_->isMoving) return;
  raffle_->isMoving = true;
  int x = drawX();
  plat::log::Info("随机到 " + std::to_string(x));
  // The prize is fixed before the disc moves. The animation only has to come to rest on it, and
  // raffleClaim later pays from this same r.
  raffle_->r = SectorForDraw(x);
  spin->roT = Child(Child(抽奖.get(), "主抽奖"), "wheelVideo");
  if (!spin->roT) return;
  spin->curTime = 0;
  // Eight sectors of 45 degrees each, so sector 2 aims at 90 and sector 7 at 315.
  spin->targetR = raffle_->r * 45;
  int32_t prize = 抽奖金币[static_cast<size_t>(raffle_->r)];
  plat::log::Info(std::to_string(prize) + "抽奖金币，目标值" + std::to_string(spin->targetR));
  // Searched at any depth, so the label may move within the panel, but the first object found
  // under this name is the one used.
  plat::SceneObject* label = FindDeep(抽奖.get(), "Text金币");
  plat::Text* text = label ? label->Get<plat::Text>() : nullptr;
  if (!text) return;
  text->text = std::to_string(prize) + "金币";
  // Capturing `this` directly works because the step is stored in the component's own member and
  // is run from its OnFrame.
  a = [this, spin] {
    plat::SceneObject* disc = spin->roT.get();
    if (!disc) return;
    float t = spin->curTime;
    // The factor 0.125 maps 8 seconds to position 1 on the curve, so t = 4 reads it at 0.5. The
    // turn below uses the same factor again, so speed depends on both the curve and the elapsed
    // time.
    float e = curve.Evaluate(t * 0.125f);
    float dt = plat::engine().scaledFrameTime();
    spin->curTime = t + dt;
    // The turn uses the time before this frame's increment: the first frame does not move.
    disc->Rotate({0, 0, 10000 * e * (t * 0.125f) * dt});
    // The disc stops only after 8 seconds and within half a sector of its target: for sector 2
    // that means between 67.5 and 112.5. Until both hold, it keeps turning.
    float z = disc->worldEuler().z;
    // A plain difference: no wrap-around at 360.
    if (spin->curTime > 8 && std::fabs(static_cast<float>(spin->targetR) - z) <= 22.5f) {
      spin->wheel->isMoving = false;
      // Emptying the slot destroys the stored function, but OnFrame is running a copy, so the
      // captures used here stay alive.
      a = nullptr;
      // The method is named by a string, so renaming it means changing this text as well.
      CallLater("showRaffleClaim", 2);
    }
  };
}

void AdMore::showRaffleClaim() {
  if (plat::SceneObject* dialog = Child(抽奖.get(), "领取")) dialog->SetActiveFlag(true);
}

void AdMore::raffleClaim(bool isDouble) {
  int32_t r = raffle_->r;
  // Keeps an r outside the prize table from being used as an index or paying anything.
  if (r < 0 || r >= static_cast<int32_t>(抽奖金币.size())) return;
  int32_t pay = 抽奖金币[static_cast<size_t>(r)] * (isDouble ? 2 : 1);
  saved::kWalletCoin.Set(AddWrap(saved::kWalletCoin.Get(), pay));
  // Without the coin text the claim stops here, after the payment, like any empty reference.
  if (!showCoin(0)) return;
  plat::SceneObject* dialog = Child(抽奖.get(), "领取");
  if (!dialog) return;
  dialog->SetActiveFlag(false);
  if (plat::SceneObject* notice = Child(抽奖.get(), "领取成功")) notice->SetActiveFlag(true);
}

// ---- Registration ------------------------------------------------------------------------------

void AdMore::Describe(plat::TypeBuilder<AdMore>& t) {
  t.field(&AdMore::抽奖, "抽奖");
  t.field(&AdMore::defaultTiLi, "defaultTiLi");
  t.field(&AdMore::体力Txt, "体力Txt");
  t.field(&AdMore::金币Txt, "金币Txt");
  t.field(&AdMore::curve, "curve");
  t.op(&AdMore::judgeHaveTiLi, "judgeHaveTiLi");
  t.op(&AdMore::isShow, "isShow");
  t.op(&AdMore::recoverTiLi, "recoverTiLi");
  t.op(&AdMore::showRaffleClaim, "showRaffleClaim");
  t.op(&AdMore::setNextDraw, "setNextDraw");
  t.property("onceGame", [](const AdMore&) { return AdMore::onceGame; });
  t.property("isMoving", [](const AdMore& m) { return m.raffle_ && m.raffle_->isMoving; });
  // Reports -1 while there is no wheel state, as when start-up stopped in signInit before
  // raffleInit ran.
  t.property("r", [](const AdMore& m) { return m.raffle_ ? m.raffle_->r : -1; });
  t.property("spinning", [](const AdMore& m) { return m.spinning(); });
}

static plat::AutoRegister<AdMore> registered("AdMore");

}  // namespace rewards
