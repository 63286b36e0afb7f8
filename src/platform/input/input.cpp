/*
 * Collects key presses, movement and look scale for the game to read frame by frame. Presses
 * gather in one bit set until ReadInput moves them to a second, which WasPressedThisFrame tests,
 * so a press shows only between two ReadInput calls.
 */
#include "platform/input/input.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

namespace plat::input {
namespace {

constexpr size_t kKeys = static_cast<size_t>(Key::Count);

// Indexed by Key value, so the order must match the enum; KeyFromName turns the position found
// back into a Key.
constexpr std::array<const char*, kKeys> kNames = {
    "A",         "B",         "C",          "D",        "E",     "F",     "G",      "H",
    "I",         "J",         "K",          "L",        "M",     "N",     "O",      "P",
    "Q",         "R",         "S",          "T",        "U",     "V",     "W",      "X",
    "Y",         "Z",         "0",          "1",        "2",     "3",     "4",      "5",
    "6",         "7",         "8",          "9",        "Space", "Enter", "Escape", "Tab",
    "Backspace", "LeftShift", "RightShift", "LeftCtrl", "Up",    "Down",  "Left",   "Right"};

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

bool KeyFromName(std::string_view name, Key& out) {
  for (size_t i = 0; i < kKeys; ++i)
    if (EqualsIgnoreCase(name, kNames[i])) {
      out = static_cast<Key>(i);
      return true;
    }
  return false;
}

const char* KeyName(Key key) {
  return kNames[static_cast<size_t>(key)];
}

bool InputSystem::WasPressedThisFrame(Key key) const {
  return thisFrame_.test(static_cast<size_t>(key));
}
void InputSystem::QueuePress(Key key) {
  queued_.set(static_cast<size_t>(key));
}

void InputSystem::SetMove(Vec2 v) {
  float len = v.Length();
  // Only vectors longer than 1 are scaled: (3, 4) has length 5 and becomes (0.6, 0.8), while (0.3,
  // 0) stays a partial push.
  state_.move = len > 1.0f ? v * (1.0f / len) : v;
}

void InputSystem::Reset() {
  queued_.reset();
  thisFrame_.reset();
  state_ = State();
  lookScale_ = 1;
}

void InputSystem::SetLookScale(float scale) {
  // NaN would pass through clamp unchanged, so non-finite values become 1 first.
  lookScale_ = std::isfinite(scale) ? std::clamp(scale, kMinLookScale, kMaxLookScale) : 1.0f;
}

void InputSystem::ReadInput() {
  // Repeated presses of one key between two reads merge into one.
  thisFrame_ = queued_;
  queued_.reset();
}

}  // namespace plat::input
