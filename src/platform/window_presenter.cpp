#include "platform/window_presenter.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/cp932.h"
#include "platform/hard_copy.h"
#include "platform/machine.h"
#include "platform/renderer.h"
#include "platform/stop_signal.h"

namespace kolven::platform {

namespace {

constexpr Uint32 kWaitSliceMs = 100;  // a waiting window still redraws this often
constexpr Uint64 kPumpEveryMs = 40;   // events during a computation
constexpr Uint64 kPresentEveryMs = 100;
constexpr unsigned kClockStride = 8;  // checkStop calls per look at the clock
constexpr int kToneRate = 22050;

// Starts a video driver that shows a window to someone: the one the user
// named, else the first that works, never the drivers that draw into memory.
bool startVideo() {
  if (SDL_Init(SDL_INIT_EVENTS) != 0) return false;
  const char* named = std::getenv("SDL_VIDEODRIVER");
  if (named && *named) return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    std::string name = SDL_GetVideoDriver(i);
    if (name == "offscreen" || name == "dummy" || name == "evdev") continue;
    if (name == "wayland" && !(wayland && *wayland)) continue;  // it would only complain
    SDL_SetHint(SDL_HINT_VIDEODRIVER, name.c_str());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
  }
  return false;
}

SDL_AudioDeviceID openOn(const char* driver) {
  if (driver) SDL_SetHint(SDL_HINT_AUDIODRIVER, driver);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
  SDL_AudioSpec want{}, have{};
  want.freq = kToneRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!device) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return device;
}

// A device for the bell, or 0 when there is none. Without a sound card the
// ALSA library (also under sndio) would fill stderr with complaints, so
// neither is asked then.
SDL_AudioDeviceID openToneDevice() {
  const char* named = std::getenv("SDL_AUDIODRIVER");
  if (named && *named) return openOn(nullptr);
  std::error_code error;
  bool soundCards = std::filesystem::exists("/dev/snd", error);
  for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
    std::string name = SDL_GetAudioDriver(i);
    if (name == "dummy" || name == "disk" || ((name == "alsa" || name == "sndio") && !soundCards)) continue;
    if (SDL_AudioDeviceID device = openOn(name.c_str())) return device;
  }
  return 0;
}

class WindowPresenter : public Presenter {
 public:
  WindowPresenter() = default;
  ~WindowPresenter() override;

  bool open(int scale, std::string& why);

  Key waitKey(Machine& machine) override;
  std::optional<Key> pollKey(Machine& machine) override;
  void show(Machine& machine) override;
  bool keysComeWhileDrawing() const override { return true; }
  void checkStop(Machine& machine) override;
  void bell(Machine& machine) override;

 private:
  void handle(Machine& machine, const SDL_Event& event);
  // A drag or wheel turn joins the one already waiting: a screen that falls
  // behind sees one key for all of it, not a queue.
  void pointerKey(Key key);
  void dragged(const SDL_MouseMotionEvent& motion);
  void pump(Machine& machine);
  // Shows the machine when it changed since the last picture (or always).
  void present(const Machine& machine, bool force);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_AudioDeviceID audio_ = 0;
  bool audioTried_ = false;
  std::deque<Key> pending_;
  bool needsRedraw_ = true;
  Picture picture_;
  TextLayer shownText_;
  std::vector<uint8_t> shownPixels_;
  double dragX_ = 0, dragY_ = 0;  // screen pixels dragged, not yet handed on
  unsigned calls_ = 0;
  Uint64 lastPump_ = 0, lastPresent_ = 0;
  std::thread::id owner_ = std::this_thread::get_id();
};

bool WindowPresenter::open(int scale, std::string& why) {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // whole pixels, no blur
  if (!startVideo()) {
    why = "no display to open a window on";
    return false;
  }
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
    while (scale > 1 && (kScreenWidth * scale > usable.w || kScreenHeight * scale > usable.h)) --scale;
  window_ = SDL_CreateWindow("KOLVEN", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth * scale,
                             kScreenHeight * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  // No waiting for the display's refresh: a run shows a frame every
  // kPresentEveryMs from its own thread and must not stall there, and the key
  // loop is paced by its event wait.
  if (window_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  if (window_ && !renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_)
    texture_ =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
  if (!texture_) {
    why = std::string("cannot open a window (") + SDL_GetError() + ")";
    return false;
  }
  SDL_SetWindowMinimumSize(window_, kScreenWidth / 4, kScreenHeight / 4);
  SDL_StartTextInput();
  return true;
}

WindowPresenter::~WindowPresenter() {
  if (audio_) SDL_CloseAudioDevice(audio_);
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_Quit();
}

void WindowPresenter::handle(Machine& machine, const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      throw StopSignal{};  // closing the window is F10
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
          event.window.event == SDL_WINDOWEVENT_RESIZED || event.window.event == SDL_WINDOWEVENT_RESTORED)
        needsRedraw_ = true;
      break;
    case SDL_TEXTINPUT:
      for (unsigned char c : utf8ToCp932(event.text.text)) pending_.push_back(Key::ch(c));
      break;
    case SDL_MOUSEMOTION:
      if (machine.pointerInput && (event.motion.state & SDL_BUTTON_LMASK)) dragged(event.motion);
      break;
    case SDL_MOUSEWHEEL:
      if (machine.pointerInput && event.wheel.y != 0)
        pointerKey(Key::wheel(event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y));
      break;
    case SDL_KEYDOWN: {
      const bool shift = (event.key.keysym.mod & KMOD_SHIFT) != 0;
      auto cursor = [&](KeyKind kind) { pending_.push_back(shift ? Key::withShift(kind) : Key::of(kind)); };
      switch (event.key.keysym.sym) {
        case SDLK_F10:
          throw StopSignal{};
        case SDLK_PRINTSCREEN:
        case SDLK_F12:
          if (!event.key.repeat) takeHardCopy(machine);
          break;
        case SDLK_RETURN:
        case SDLK_RETURN2:
        case SDLK_KP_ENTER:
          pending_.push_back(Key::of(KeyKind::Enter));
          break;
        case SDLK_UP:
          cursor(KeyKind::Up);
          break;
        case SDLK_DOWN:
          cursor(KeyKind::Down);
          break;
        case SDLK_LEFT:
          cursor(KeyKind::Left);
          break;
        case SDLK_RIGHT:
          cursor(KeyKind::Right);
          break;
        case SDLK_PAGEUP:
          pending_.push_back(Key::of(KeyKind::PageUp));
          break;
        case SDLK_PAGEDOWN:
          pending_.push_back(Key::of(KeyKind::PageDown));
          break;
        case SDLK_HOME:
          pending_.push_back(Key::of(KeyKind::Home));
          break;
        case SDLK_BACKSPACE:
          pending_.push_back(Key::of(KeyKind::Backspace));
          break;
        case SDLK_ESCAPE:
          pending_.push_back(Key::of(KeyKind::Escape));
          break;
        default:
          break;
      }
      break;
    }
    default:
      break;
  }
}

void WindowPresenter::pointerKey(Key key) {
  if (!pending_.empty() && pending_.back().kind == key.kind) {
    Key& last = pending_.back();
    last.dx = int16_t(std::clamp(last.dx + key.dx, -32767, 32767));
    last.dy = int16_t(std::clamp(last.dy + key.dy, -32767, 32767));
    return;
  }
  pending_.push_back(key);
}

void WindowPresenter::dragged(const SDL_MouseMotionEvent& motion) {
  // Window pixels to screen pixels, at the scale the screen is shown.
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  const ScreenFit fit = fitScreen(w, h);
  if (fit.width <= 0 || fit.height <= 0) return;
  dragX_ += double(motion.xrel) * kScreenWidth / fit.width;
  dragY_ += double(motion.yrel) * kScreenHeight / fit.height;
  const int dx = int(dragX_), dy = int(dragY_);
  if (dx == 0 && dy == 0) return;
  dragX_ -= dx;
  dragY_ -= dy;
  pointerKey(Key::drag(dx, dy));
}

void WindowPresenter::pump(Machine& machine) {
  SDL_Event event;
  while (SDL_PollEvent(&event)) handle(machine, event);
  lastPump_ = SDL_GetTicks64();
}

void WindowPresenter::present(const Machine& machine, bool force) {
  lastPresent_ = SDL_GetTicks64();
  bool changed =
      shownPixels_ != machine.graphics.pixels ||
      !std::equal(shownText_.cells.begin(), shownText_.cells.end(), machine.text.cells.begin(),
                  [](const TextCell& a, const TextCell& b) { return a.code == b.code && a.colour == b.colour; });
  if (changed) {
    renderScreen(machine.text, machine.graphics, picture_);
    SDL_UpdateTexture(texture_, nullptr, picture_.rgb.data(), kScreenWidth * 3);
    shownPixels_ = machine.graphics.pixels;
    shownText_ = machine.text;
  } else if (!force && !needsRedraw_) {
    return;
  }
  needsRedraw_ = false;
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  ScreenFit fit = fitScreen(w, h);
  SDL_Rect target{fit.x, fit.y, fit.width, fit.height};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &target);
  SDL_RenderPresent(renderer_);
}

Key WindowPresenter::waitKey(Machine& machine) {
  for (;;) {
    pump(machine);
    if (!pending_.empty()) {
      Key key = pending_.front();
      pending_.pop_front();
      return key;
    }
    present(machine, false);
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, int(kWaitSliceMs))) handle(machine, event);
  }
}

std::optional<Key> WindowPresenter::pollKey(Machine& machine) {
  pump(machine);
  if (pending_.empty()) return std::nullopt;
  Key key = pending_.front();
  pending_.pop_front();
  return key;
}

void WindowPresenter::show(Machine& machine) {
  pump(machine);
  present(machine, false);
}

void WindowPresenter::checkStop(Machine& machine) {
  // Callers already thin out their calls, and some wait 10 ms between them,
  // so a small fixed stride keeps this cheap without ever going deaf for long.
  if (++calls_ < kClockStride) return;
  calls_ = 0;
  if (std::this_thread::get_id() != owner_) return;  // the window belongs to one thread
  Uint64 now = SDL_GetTicks64();
  if (now - lastPump_ >= kPumpEveryMs) pump(machine);
  if (now - lastPresent_ >= kPresentEveryMs && !machine.wholeFrames) present(machine, false);
}

void WindowPresenter::bell(Machine&) {
  if (!audioTried_) {
    audioTried_ = true;
    audio_ = openToneDevice();
    if (audio_) SDL_PauseAudioDevice(audio_, 0);
  }
  if (!audio_) return;  // no sound device: the bell stays silent
  if (SDL_GetQueuedAudioSize(audio_) > kToneRate / 4 * sizeof(int16_t)) return;  // bells pile up: skip
  // A tenth of a second of a soft 2 kHz square wave, with short ramps so it
  // does not click.
  const int samples = kToneRate / 10, ramp = kToneRate / 500;
  std::vector<int16_t> tone(samples);
  for (int i = 0; i < samples; ++i) {
    double envelope = std::min({1.0, double(i) / ramp, double(samples - 1 - i) / ramp});
    int halfPeriod = kToneRate / 4000;
    tone[i] = int16_t(((i / halfPeriod) % 2 ? 1 : -1) * 3000 * envelope);
  }
  SDL_QueueAudio(audio_, tone.data(), Uint32(tone.size() * sizeof(int16_t)));
}

}  // namespace

std::unique_ptr<Presenter> openWindowPresenter(int scale, std::string& why) {
  auto presenter = std::make_unique<WindowPresenter>();
  if (!presenter->open(scale, why)) return nullptr;
  return presenter;
}

}  // namespace kolven::platform
