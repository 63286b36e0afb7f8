// The rewards economy of the rewards UI: a coin and stamina wallet kept in the store, a seven-day
// sign-in and a lucky wheel. One instance lives for the app run: each start-up marks its object
// persistent and, when two exist, destroys the object of the first in engine order.
//
// Store keys: "Coin", "TiLi", "TiLiFirst", "beforeTime" (ms since 1970 as decimal text), "DAY",
// "WEEK". The UI is found by child names below the component's object (docs/rewards.md).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/anim/curve.h"
#include "platform/core/component.h"
#include "platform/core/reflect.h"
#include "platform/ui/widgets.h"

namespace rewards {

class AdMore;

// Today's sign-in wiring, shared by the glow button and the two claim buttons.
struct SignState {
  plat::Ref<AdMore> owner;
  plat::ObjectRef 领取;  // the claim dialog
  plat::ObjectRef cur;   // today's glow
};

// The wheel's state, shared by its four button handlers.
struct RaffleState {
  plat::Ref<AdMore> owner;
  bool isMoving = false;
  int32_t r = -1;  // sector of the latest spin; -1 before the first
};

// One spin, stepped each frame from the component's action slot.
struct SpinState {
  std::shared_ptr<RaffleState> wheel;
  float curTime = 0;    // seconds since the spin began (scaled frame times)
  plat::ObjectRef roT;  // the disc
  int32_t targetR = 0;  // degrees
};

class AdMore : public plat::Component {
 public:
  // One value for the app run: the sign-in panel opens by itself only at the first start-up.
  static bool onceGame;

  plat::ObjectRef 抽奖;
  int32_t defaultTiLi = 10;
  plat::Ref<plat::Text> 体力Txt;
  plat::Ref<plat::Text> 金币Txt;
  plat::AnimationCurve curve;

  bool judgeHaveTiLi();
  void isShow(bool show);

  // Test seam: the next spin draws x (0..100) instead of a random value; once.
  void setNextDraw(int x) { forcedDraw_ = x; }

  void OnFirstRun() override;
  void OnFrame() override;

  static void Describe(plat::TypeBuilder<AdMore>& t);

  // Wheel state for tests and dumps; empty before the set-up.
  const RaffleState* raffle() const { return raffle_.get(); }
  bool spinning() const { return static_cast<bool>(a); }

 private:
  // Wallet.
  bool coinReward();
  bool tiliReward();
  bool coinToTiLi();
  bool showCoin(int32_t coin);
  void recoverTiLi();
  bool recoverTiLiChecked();
  bool tiliInit();

  // Sign-in.
  bool signInit();
  bool JudgeSign();
  std::optional<int32_t> showSigned();
  bool markSigned(plat::SceneObject& sp);
  bool closeGlow(plat::SceneObject& sp);
  void signReward(plat::SceneObject* sp, bool isDouble);

  // Wheel.
  bool raffleInit();
  void showRaffleClaim();
  void spinPress();
  void raffleClaim(bool isDouble);
  int drawX();

  std::array<int32_t, 7> 签到金币{5, 10, 15, 20, 25, 30, 35};
  std::array<int32_t, 8> 抽奖金币{35, 40, 20, 5, 10, 25, 30, 15};
  plat::ObjectRef 签到;
  std::function<void()> a;  // per-frame action slot (the wheel's spin step)
  plat::ObjectRef 主签到;
  plat::ObjectRef 主抽奖;
  plat::ObjectRef 体力;

  std::shared_ptr<SignState> sign_;
  std::shared_ptr<RaffleState> raffle_;
  int forcedDraw_ = -1;
};

// Milliseconds since 1970-01-01 00:00 UTC as the wallet counts them: the device clock read as UTC,
// so elapsed time survives restarts and changes of the local offset alike.
int64_t WalletNowMs();

// The wheel's draw table: sector for a drawn x in 0..100.
int32_t SectorForDraw(int x);

}  // namespace rewards
