/*
 * Opens an SDL window with an OpenGL ES context, feeds its input to the engine and shows the
 * renderer's frames. Pump drains the event queue first, passing pointers and key presses on at
 * once and summing mouse travel, and then ApplyBindings reads the held keys and the pad and writes
 * what changed into the input state. The window size reported to the screen module is what pointer
 * positions are converted with, so it is set at opening and at each size change. Draw renders and
 * swaps.
 */
#include "platform/window/window.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/render/camera.h"
#include "platform/ui/pointers.h"
#include "platform/ui/scroll_text.h"
#include "platform/ui/widgets.h"
#include "platform/window/gl_renderer.h"

namespace plat::window {
namespace {

// Scancodes name positions on the keyboard, not letters, so WASD stays in place on other layouts.
// False leaves out untouched.
bool KeyFromScancode(SDL_Scancode sc, input::Key& out) {
  // Relies on input::Key listing A to Z in a row, as SDL does: the scancode of C is two past A and
  // becomes Key::A + 2. The digits below need the same of Digit1 to Digit9.
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) {
    out = static_cast<input::Key>(static_cast<int>(input::Key::A) + (sc - SDL_SCANCODE_A));
    return true;
  }
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) {
    out = static_cast<input::Key>(static_cast<int>(input::Key::Digit1) + (sc - SDL_SCANCODE_1));
    return true;
  }
  switch (sc) {
    // SDL places 0 after 9, so it falls outside the range above.
    case SDL_SCANCODE_0:
      out = input::Key::Digit0;
      return true;
    case SDL_SCANCODE_SPACE:
      out = input::Key::Space;
      return true;
    case SDL_SCANCODE_RETURN:
      out = input::Key::Enter;
      return true;
    case SDL_SCANCODE_ESCAPE:
    case SDL_SCANCODE_AC_BACK:  // Android's back key
      out = input::Key::Escape;
      return true;
    case SDL_SCANCODE_TAB:
      out = input::Key::Tab;
      return true;
    case SDL_SCANCODE_BACKSPACE:
      out = input::Key::Backspace;
      return true;
    case SDL_SCANCODE_LSHIFT:
      out = input::Key::LeftShift;
      return true;
    case SDL_SCANCODE_RSHIFT:
      out = input::Key::RightShift;
      return true;
    case SDL_SCANCODE_LCTRL:
      out = input::Key::LeftCtrl;
      return true;
    case SDL_SCANCODE_UP:
      out = input::Key::Up;
      return true;
    case SDL_SCANCODE_DOWN:
      out = input::Key::Down;
      return true;
    case SDL_SCANCODE_LEFT:
      out = input::Key::Left;
      return true;
    case SDL_SCANCODE_RIGHT:
      out = input::Key::Right;
      return true;
    default:
      return false;
  }
}

}  // namespace

struct Window::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext gl = nullptr;
  SDL_GameController* pad = nullptr;
  std::unique_ptr<GlRenderer> renderer;
  // Fingers now touching; the index plus 1 is the pointer number.
  std::vector<SDL_FingerID> fingers;
  bool looking = false;
  input::State bound;  // what the desktop bindings last wrote

  // Also runs when Open fails halfway, hence the null checks. SDL_Quit comes last because the
  // calls before it still need SDL.
  ~Impl() {
    renderer.reset();  // its textures and fonts go while the context and TTF still live
    if (pad) SDL_GameControllerClose(pad);
    if (gl) SDL_GL_DeleteContext(gl);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }

  // The mouse is pointer 0; fingers follow from 1 (SDL's finger ids are not small numbers).
  int FingerPointer(SDL_FingerID finger) {
    for (size_t i = 0; i < fingers.size(); ++i)
      if (fingers[i] == finger) return static_cast<int>(i) + 1;
    fingers.push_back(finger);
    return static_cast<int>(fingers.size());
  }

  // Window pixels (y down) to the game's screen (y up); false outside a letterboxed area.
  static bool ToScreen(float x, float y, Vec2& out) {
    // The area's y counts from the bottom. In a 1280x720 window with an area 960 wide starting at
    // x = 160, the pixel (200, 100) becomes (40, 620). out is filled even when the result is
    // false, which drags and releases outside the area depend on.
    screen::Area a = screen::InWindow();
    out = {x - static_cast<float>(a.x),
           static_cast<float>(screen::WindowHeight()) - y - static_cast<float>(a.y)};
    return out.x >= 0 && out.y >= 0 && out.x <= static_cast<float>(a.w) &&
           out.y <= static_cast<float>(a.h);
  }

  static void SetScheme(const char* scheme) {
    if (input::InputSystem* in = input::Running()) in->state().scheme = scheme;
  }

  void OnMouseButton(const SDL_MouseButtonEvent& b, bool down) {
    SetScheme("KeyboardMouse");
    Vec2 at;
    bool inside = ToScreen(static_cast<float>(b.x), static_cast<float>(b.y), at);
    // A press must land inside, but a release counts anywhere; otherwise a button let go over a
    // letterbox bar would stay pressed.
    if (b.button == SDL_BUTTON_LEFT && (inside || !down)) {
      if (down)
        ui::PointerDown(0, at);
      else
        ui::PointerUp(0, at);
    }
    if (b.button == SDL_BUTTON_RIGHT) {
      looking = down;
      // Relative mode hides the cursor and keeps reporting travel at the screen's edge, so a turn
      // is not cut short while the right button is held.
      SDL_SetRelativeMouseMode(looking ? SDL_TRUE : SDL_FALSE);
    }
  }

  void OnFinger(const SDL_TouchFingerEvent& f, Uint32 type) {
    // Finger positions are 0..1 across the window, y down.
    Vec2 at;
    // In a 1280x720 window without bars, a finger at (0.25, 0.25) is pixel (320, 180) and ends up
    // at (320, 540).
    bool inside = ToScreen(f.x * static_cast<float>(screen::WindowWidth()),
                           f.y * static_cast<float>(screen::WindowHeight()), at);
    if (type == SDL_FINGERDOWN && !inside) return;  // on a letterbox bar
    int id = FingerPointer(f.fingerId);
    if (type == SDL_FINGERDOWN) ui::PointerDown(id, at);
    if (type == SDL_FINGERMOTION) ui::PointerMove(id, at);
    if (type == SDL_FINGERUP) {
      ui::PointerUp(id, at);
      std::erase(fingers, f.fingerId);
    }
  }

  void OnMouseMotion(const SDL_MouseMotionEvent& m, Vec2& mouseLook) {
    Vec2 at;
    bool inside = ToScreen(static_cast<float>(m.x), static_cast<float>(m.y), at);
    // Sent from outside the area too, so a drag can go on past its edge.
    ui::PointerMove(0, at);
    // Travel is added up, since one pump may bring several motion events: 10 pixels to the right
    // add 1.5 degrees. Hover stops meanwhile, as the cursor is hidden.
    if (looking) {
      // Degrees of turn per pixel of mouse travel.
      mouseLook.x += static_cast<float>(m.xrel) * 0.15f;
      mouseLook.y += static_cast<float>(m.yrel) * 0.15f;
    } else if (inside) {
      ui::PointerHover(at);
    }
  }

  // Over a scroll text, the wheel scrolls it; elsewhere it does nothing.
  static void OnWheel(const SDL_MouseWheelEvent& w) {
    int x, y;
    // The position comes from the mouse's current state, not from the wheel event.
    SDL_GetMouseState(&x, &y);
    Vec2 at;
    if (!ToScreen(static_cast<float>(x), static_cast<float>(y), at)) return;
    float notches = static_cast<float>(w.y);
    // With natural scrolling the system reports the values reversed; negating them gives the
    // wheel's physical direction again.
    if (w.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
    ui::ScrollAt(at, notches);
  }

  // False when the window was closed.
  bool HandleEvent(const SDL_Event& ev, Vec2& mouseLook) {
    switch (ev.type) {
      case SDL_QUIT:
        return false;
      case SDL_WINDOWEVENT:
        // SDL sends this event for changes made by the program as well as by the user. The
        // drawable size is read because it can differ from the window size in the event.
        if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          int w, h;
          SDL_GL_GetDrawableSize(window, &w, &h);
          screen::SetWindowSize(w, h);
        }
        break;
      case SDL_KEYDOWN: {
        SetScheme("KeyboardMouse");
        input::Key k;
        input::InputSystem* in = input::Running();
        // Only the press itself is queued; the repeats of a held key are dropped. Held keys are
        // read separately in ApplyBindings.
        if (in && !ev.key.repeat && KeyFromScancode(ev.key.keysym.scancode, k)) in->QueuePress(k);
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        OnMouseButton(ev.button, ev.type == SDL_MOUSEBUTTONDOWN);
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP:
        OnFinger(ev.tfinger, ev.type);
        break;
      case SDL_MOUSEMOTION:
        OnMouseMotion(ev.motion, mouseLook);
        break;
      case SDL_MOUSEWHEEL:
        OnWheel(ev.wheel);
        break;
      case SDL_CONTROLLERDEVICEADDED:
        // The first pad stays in use and later ones are ignored. SDL also announces pads present
        // at startup, so the check keeps the one Open took from being opened twice. Here which is
        // a device index, as the open call expects.
        if (!pad) pad = SDL_GameControllerOpen(ev.cdevice.which);
        break;
      case SDL_CONTROLLERBUTTONDOWN:
        SetScheme("Gamepad");
        break;
      default:
        break;
    }
    return true;
  }

  // Keyboard and gamepad state into the input bindings; the mouse look gathered from this pump's
  // motion events is replaced by the right stick while a stick is held.
  void ApplyBindings(Vec2 look) {
    input::InputSystem* sys = input::Running();
    // Without a running input system this pump's look is dropped and bound stays as it was.
    if (!sys) return;
    input::State& in = sys->state();
    // SDL updates this array while events are pumped, so it is current only because Pump polls
    // first.
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    // Opposite keys cancel out: A and D together give 1 - 1 = 0. A diagonal is (1, 1), longer than
    // 1.
    Vec2 move{static_cast<float>((keys[SDL_SCANCODE_D] || keys[SDL_SCANCODE_RIGHT]) -
                                 (keys[SDL_SCANCODE_A] || keys[SDL_SCANCODE_LEFT])),
              static_cast<float>((keys[SDL_SCANCODE_W] || keys[SDL_SCANCODE_UP]) -
                                 (keys[SDL_SCANCODE_S] || keys[SDL_SCANCODE_DOWN]))};
    bool jump = keys[SDL_SCANCODE_SPACE];
    bool sprint = keys[SDL_SCANCODE_LSHIFT];
    bool analog = false;
    if (pad) {
      auto axis = [&](SDL_GameControllerAxis a) {
        float v = SDL_GameControllerGetAxis(pad, a) / 32767.0f;
        // The dead zone hides the drift of a resting stick. Values past it are not rescaled: 0.10
        // becomes 0, 0.20 stays 0.20.
        return std::fabs(v) < 0.15f ? 0.0f : v;
      };
      // SDL's stick y grows downwards while W gives +1, so it is negated. The right stick's y is
      // kept, matching mouse travel, which also grows downwards.
      Vec2 stick{axis(SDL_CONTROLLER_AXIS_LEFTX), -axis(SDL_CONTROLLER_AXIS_LEFTY)};
      Vec2 padLook{axis(SDL_CONTROLLER_AXIS_RIGHTX), axis(SDL_CONTROLLER_AXIS_RIGHTY)};
      // Either stick past its dead zone takes over both move and look, so the two always come from
      // the same device.
      if (stick.Length() > 0 || padLook.Length() > 0) {
        in.scheme = "Gamepad";
        move = stick;
        analog = true;
        // Degrees per second per unit of stick; the controller scales by frame time for pads.
        look = padLook * 120;
      }
      jump = jump || SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_A);
      sprint = sprint || SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_LEFTSTICK);
    }
    look = look * sys->lookScale();
    // The bindings write only what changed since they last wrote, so state the automation driver
    // or the on-screen controls set is kept while no key, button or stick moves.
    if (!(move == bound.move) || analog != bound.analogMovement) {
      sys->SetMove(move);
      in.analogMovement = analog;
    }
    // Unlike move, a look equal to the last one is written again, since each pump's travel is a
    // new turn. After it stops, one zero is written to end the turn; further zeros leave the state
    // alone.
    if (!(look == Vec2{}) || !(bound.look == Vec2{})) in.look = look;
    // Compared with the last binding value, not with in.jump: a jump set by an on-screen button
    // survives until the key or pad button changes.
    if (jump != bound.jump) in.jump = jump;
    if (sprint != bound.sprint) in.sprint = sprint;
    // Updated even when nothing was written, so the next pump compares against what the devices
    // said this time.
    bound.move = move;
    bound.look = look;
    bound.jump = jump;
    bound.sprint = sprint;
    bound.analogMovement = analog;
  }
};

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because deleting Impl needs its full type, which only this file has.
Window::~Window() = default;

bool Window::DisplayAvailable(std::string& why) {
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    // A variable that is set but empty counts as unset.
    return v && *v;
  };
  // A driver asked for by name is the user's choice, off screen or not.
  if (set("SDL_VIDEODRIVER")) return true;
  if (!set("DISPLAY") && !set("WAYLAND_DISPLAY")) {
    why = "no display to open a window on";
    return false;
  }
  // A variable alone does not prove that a display answers, so video is started briefly to see
  // which driver SDL picks.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    why = std::string("cannot start SDL video: ") + SDL_GetError();
    return false;
  }
  // The driver name can be null, and a std::string must not be built from null.
  std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  // These drivers start without any display, so a successful start is not enough.
  if (driver == "offscreen" || driver == "dummy") {
    why = "no display to open a window on (SDL found only its " + driver + " driver)";
    return false;
  }
  return true;
}

std::unique_ptr<Window> Window::Open(int width, int height, bool fullscreen,
                                     const std::string& title, std::string& error) {
  // Fingers arrive as finger events only, so a touch is not also a mouse click (and back).
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  // Both hints are set before SDL_Init so that they already hold when the first events arrive.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
    error = std::string("cannot start SDL video: ") + SDL_GetError();
    return nullptr;
  }
  // From here on an early return destroys impl, which closes whatever was opened and quits SDL.
  auto impl = std::make_unique<Impl>();
  // The attributes must be set before the window is created, since its pixel format is chosen from
  // them.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  impl->window =
      SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                       SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN |
                           (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
  if (!impl->window) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  impl->gl = SDL_GL_CreateContext(impl->window);
  if (!impl->gl) {
    error = std::string("cannot create an OpenGL ES 3.0 context: ") + SDL_GetError();
    return nullptr;
  }
  // Swaps wait for the display's refresh. The result is not checked: where this is unsupported,
  // frames are shown without waiting.
  SDL_GL_SetSwapInterval(1);
  // Creating the context also made it current, which the renderer needs to build its shaders. On
  // failure Create has filled in error.
  impl->renderer = GlRenderer::Create(error);
  if (!impl->renderer) return nullptr;
  int w, h;
  SDL_GL_GetDrawableSize(impl->window, &w, &h);
  // Gives the screen module a size before the first event is pumped.
  screen::SetWindowSize(w, h);
  // Takes the first joystick SDL has a controller mapping for; others are skipped.
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_IsGameController(i)) {
      impl->pad = SDL_GameControllerOpen(i);
      break;
    }
  return std::unique_ptr<Window>(new Window(std::move(impl)));
}

bool Window::Pump() {
  Vec2 mouseLook;
  bool open = true;
  SDL_Event ev;
  // The queue is drained even after a close event, so the remaining input still counts. Only the
  // pump that saw the close returns false, so the caller must act on it then.
  while (SDL_PollEvent(&ev))
    if (!impl_->HandleEvent(ev, mouseLook)) open = false;
  impl_->ApplyBindings(mouseLook);
  return open;
}

void Window::Draw() {
  impl_->renderer->DrawFrame();
  // With a swap interval of 1 this call may block until the next refresh, which paces the caller's
  // loop.
  SDL_GL_SwapWindow(impl_->window);
}

bool Window::Screenshot(const std::string& path, std::string& error) {
  return impl_->renderer->Screenshot(path, error);
}

void Window::Resize(int width, int height) {
  // Fullscreen is left first, because a new size does not show on a fullscreen window. Resize
  // therefore always ends in windowed mode.
  SDL_SetWindowFullscreen(impl_->window, 0);
  SDL_SetWindowSize(impl_->window, width, height);
  // The size event may come later or not at all (no window manager): take the size now.
  int w, h;
  // The size is read back instead of using width and height, since the system may grant another
  // one.
  SDL_GL_GetDrawableSize(impl_->window, &w, &h);
  screen::SetWindowSize(w, h);
}

}  // namespace plat::window
