// The window: the composed frame expanded through its palette into a
// streaming texture, scaled by a whole factor by SDL's software renderer;
// the keyboard read from SDL's event queue, sleeping in SDL's event wait.
#include "console/sdl/sdl_backend.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "console/paste.h"
#include "console/program_exit.h"
#include "console/sdl/sdl_keys.h"
#include "console/sdl/sdl_x11.h"
#include "console/sdl/window_icon.h"
#include "platform/files.h"

namespace foucault::sdl {
namespace {

// The scan lines of a cell that the entry cursor covers (an underscore).
constexpr int kCursorFirstLine = 13;
constexpr int kCursorLastLine = 14;
static_assert(SdlBackend::kCursorPixels == kCellWidth * (kCursorLastLine - kCursorFirstLine + 1));

std::uint32_t to_rgb888(const Rgb6& colour) {
  return 0xFF000000u | (std::uint32_t{component_to_8bit(colour.r)} << 16) |
         (std::uint32_t{component_to_8bit(colour.g)} << 8) | component_to_8bit(colour.b);
}

bool is_invisible_driver(const char* driver) {
  return driver != nullptr &&
         (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// Runs `step` with stderr silenced. While SDL probes its video and audio
// drivers, the libraries behind them print their own complaints (no Wayland
// socket, no sound card) that would bury the one line the program writes on
// a failure; SDL_GetError still tells what failed.
template <typename Step>
auto quietly(Step step) {
  const int saved_stderr = dup(STDERR_FILENO);
  const int null_fd = platform::open_null_for_writing();
  const bool redirected = saved_stderr >= 0 && null_fd >= 0 && dup2(null_fd, STDERR_FILENO) >= 0;
  auto result = step();
  if (redirected) dup2(saved_stderr, STDERR_FILENO);
  if (null_fd >= 0) close(null_fd);
  if (saved_stderr >= 0) close(saved_stderr);
  return result;
}

}  // namespace

SDL_Rect picture_rect(int output_width, int output_height, int frame_height) {
  // The 640 x 480 area at the largest whole factor that fits, so that every
  // emulated pixel is a square of the same number of pixels; in an output
  // smaller than 640 x 480, the largest 4:3 area that fits.
  const int factor = std::min(output_width / kScreenWidth, output_height / kGraphicsHeight);
  int area_width = kScreenWidth * factor;
  int area_height = kGraphicsHeight * factor;
  if (factor < 1) {
    area_width = output_width;
    area_height = output_width * 3 / 4;
    if (area_height > output_height) {
      area_height = output_height;
      area_width = output_height * 4 / 3;
    }
  }
  const int area_x = (output_width - area_width) / 2;
  const int area_y = (output_height - area_height) / 2;
  const int height = area_height * frame_height / kGraphicsHeight;
  return SDL_Rect{area_x, area_y + (area_height - height) / 2, area_width, height};
}

WindowSize initial_window_size(int usable_width, int usable_height, int border_width,
                               int border_height) {
  const int room_width = usable_width - border_width;
  const int room_height = usable_height - border_height;
  const int factor = std::min(room_width / kScreenWidth, room_height / kGraphicsHeight);
  if (factor >= 1) return {kScreenWidth * factor, kGraphicsHeight * factor};
  // Smaller than the picture: the room it leaves, in the picture's shape.
  const double shrink = std::min(static_cast<double>(room_width) / kScreenWidth,
                                 static_cast<double>(room_height) / kGraphicsHeight);
  return {std::max(kScreenWidth / 4, static_cast<int>(kScreenWidth * shrink)),
          std::max(kGraphicsHeight / 4, static_cast<int>(kGraphicsHeight * shrink))};
}

namespace {

// The window with its frame inside the display's usable area (less panels
// and docks), at the largest whole factor that fits once the window
// manager's decorations are counted. They are known once the window is
// shown (SDL waits for it to be mapped, and reads the frame's extents the
// window manager has set by then), so the window opens at the factor of the
// usable area and is made smaller at once if its frame does not fit. Without
// a window manager there is no frame, and nothing is waited for.
void fit_window_to_display(SDL_Window* window, const SDL_Rect& usable) {
  int width = 0, height = 0;
  SDL_GetWindowSize(window, &width, &height);
  int top = 0, left = 0, bottom = 0, right = 0;
  SDL_PumpEvents();
  if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) return;
  const WindowSize fitted = initial_window_size(usable.w, usable.h, left + right, top + bottom);
  if (fitted.width == width && fitted.height == height) return;
  SDL_SetWindowSize(window, fitted.width, fitted.height);
  SDL_SetWindowPosition(window, usable.x + left + (usable.w - left - right - fitted.width) / 2,
                        usable.y + top + (usable.h - top - bottom - fitted.height) / 2);
}

}  // namespace

std::unique_ptr<SdlBackend> SdlBackend::open(std::string& error) {
  const char* requested_driver = SDL_getenv("SDL_VIDEODRIVER");
  const bool driver_requested = requested_driver != nullptr && *requested_driver != '\0';

  // SDL turns SIGINT and SIGTERM into a quit event, but only for signals
  // still at their default; a shell script starting us in the background
  // ignores SIGINT, and Ctrl+C must end the program all the same.
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "0");
  // A 640 x 480 picture needs no accelerated renderer, and starting OpenGL
  // would cost more time than the whole rest of the start. The window
  // surface is drawn directly too (no texture framebuffer behind it).
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // A desktop program that waits for the user most of the time: leave the
  // screen saver and the desktop's compositor alone.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // The window's class (X11) and application id (Wayland) are the desktop
  // entry's id, so that a desktop matches the window to its launcher and
  // icon; a class set by the user stays.
  SDL_setenv("SDL_VIDEO_X11_WMCLASS", kDesktopId, 0);
  SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", kDesktopId, 0);

  if (quietly([] { return SDL_Init(SDL_INIT_VIDEO); }) != 0) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    SDL_Quit();
    return nullptr;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver_requested && is_invisible_driver(driver)) {
    error = std::string("cannot open a window: no display found (SDL fell back to its ") + driver +
            " video driver)";
    SDL_Quit();
    return nullptr;
  }

  std::unique_ptr<SdlBackend> backend(new SdlBackend());
  SDL_Rect desktop{0, 0, kScreenWidth, kGraphicsHeight};
  if (SDL_GetDisplayUsableBounds(0, &desktop) != 0) SDL_GetDisplayBounds(0, &desktop);
  const WindowSize size = initial_window_size(desktop.w, desktop.h, 0, 0);
  backend->window_ = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      size.width, size.height, SDL_WINDOW_RESIZABLE);
  if (backend->window_ != nullptr) {
    SDL_SetWindowMinimumSize(backend->window_, kScreenWidth / 4, kGraphicsHeight / 4);
    // SDL copies the pixels; the surface only lends them.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint32_t*>(kWindowIconPixels), kWindowIconSize, kWindowIconSize, 32,
        kWindowIconSize * 4, SDL_PIXELFORMAT_ARGB8888);
    if (icon != nullptr) {
      SDL_SetWindowIcon(backend->window_, icon);
      SDL_FreeSurface(icon);
    }
    fit_window_to_display(backend->window_, desktop);
    backend->renderer_ = SDL_CreateRenderer(backend->window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (backend->renderer_ != nullptr) {
    backend->texture_ =
        SDL_CreateTexture(backend->renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                          kScreenWidth, kGraphicsHeight);
  }
  if (backend->texture_ == nullptr) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;  // the destructor closes what was opened
  }
  SDL_SetTextureScaleMode(backend->texture_, SDL_ScaleModeNearest);
  watch_x11_window(backend->window_);
  // Nothing is presented before the program's first frame: a black frame
  // first would only flash before it.
  return backend;
}

SdlBackend::~SdlBackend() {
  // The speaker goes first: its device belongs to SDL, which SDL_Quit ends.
  speaker_.close();
  // A window destroyed from outside is left as it is: SDL's X11 teardown
  // puts Xlib's default error handler back before it reads the errors of its
  // last requests on the window, and that handler would end the process
  // with status 1 and a report. The process ends at once anyway.
  if (x11_window_gone()) return;
  // Likewise once SDL's event wait has run: whenever an event arrives while
  // it waits, SDL sends the window a wake-up message through a second
  // connection to the X server, and the window may be destroyed before the
  // server takes it (the event that ends the program is one). The teardown
  // would then read the error about the destroyed window with that same
  // default handler.
  if (waited_for_events_) return;
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  SDL_Quit();
}

void SdlBackend::present(const Screen& screen, std::optional<EntryCursor> cursor) {
  // While keys typed ahead wait, the program is about to change the screen
  // again at once: only the screen it shows when it waits for the user is
  // drawn, so that a burst of keys costs no picture per key.
  pump_events();
  if (!keys_.empty() && frame_height_ > 0) return;
  std::array<std::uint32_t, 16> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = to_rgb888(screen.palette()[i]);
  frame_height_ = screen.height();
  cursor_ = cursor;
  if (cursor_) {
    cursor_rgb_ = colours[static_cast<std::size_t>(cursor_->attribute & 0x0F)];
    // Each key typed shows the cursor again at its new place at once.
    cursor_shown_ = true;
    next_blink_ms_ = SDL_GetTicks() + kCursorBlinkMs;
  } else {
    cursor_shown_ = false;
  }

  // The picture goes into the texture a row at a time, expanded through the
  // palette; the texture keeps it for the redraws that follow. What the
  // cursor covers is kept aside for its blinking.
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
    std::array<std::uint8_t, kScreenWidth> row{};
    for (int y = 0; y < frame_height_; ++y) {
      screen.compose_row(y, row.data());
      auto* target =
          reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + y * pitch);
      std::transform(row.begin(), row.end(), target,
                     [&colours](std::uint8_t attribute) { return colours[attribute & 0x0F]; });
    }
    if (const std::optional<SDL_Rect> cell = cursor_rect()) {
      for (int line = 0; line < cell->h; ++line) {
        auto* target = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) +
                                                        (cell->y + line) * pitch) +
                       cell->x;
        std::copy(target, target + kCellWidth, under_cursor_.begin() + line * kCellWidth);
        std::fill(target, target + kCellWidth, cursor_rgb_);
      }
    }
    SDL_UnlockTexture(texture_);
  }
  render();
  // Tones asked for before this picture start once it is on the screen, so
  // that the window never waits for the sound system.
  start_tones();
}

std::string SdlBackend::poll_key() {
  pump_events();
  update_blink(SDL_GetTicks());
  return keys_.pop();
}

std::string SdlBackend::wait_key() {
  for (;;) {
    pump_events();
    if (!keys_.empty()) return keys_.pop();
    const Uint32 now = SDL_GetTicks();
    update_blink(now);
    // Only the cursor's blinking and the closing of the audio device once
    // its tones have played wake the program while it waits.
    std::optional<Uint32> wake_in_ms = speaker_.rest(now);
    if (cursor_) {
      const auto until_blink =
          static_cast<Uint32>(std::max<Sint32>(static_cast<Sint32>(next_blink_ms_ - now), 1));
      wake_in_ms = std::min(wake_in_ms.value_or(until_blink), until_blink);
    }
    SDL_Event event;
    int got = 0;
    waited_for_events_ = true;
    if (wake_in_ms) {
      got = SDL_WaitEventTimeout(&event, static_cast<int>(*wake_in_ms));
    } else {
      got = SDL_WaitEvent(&event);
      // SDL_WaitEvent only fails when SDL itself does; never spin on it.
      if (got == 0) SDL_Delay(10);
    }
    if (got != 0) handle_event(event);
  }
}

void SdlBackend::tone(double freq_hz, double duration_ticks) {
  speaker_.tone(freq_hz, duration_ticks);
}

void SdlBackend::pump_events() {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) handle_event(event);
  // A window destroyed from outside ends the program as the close button.
  if (x11_window_gone()) throw ProgramExit{0};
}

void SdlBackend::handle_event(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      throw ProgramExit{0};
    case SDL_SYSWMEVENT:
      if (is_x11_window_destroyed(event)) throw ProgramExit{0};
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          throw ProgramExit{0};
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
          render();
          break;
        default:
          break;
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      render();
      break;
    case SDL_KEYDOWN: {
      const KeyDown down = translate_key_down(event.key.keysym.sym, event.key.keysym.mod);
      if (down.action == KeyDownAction::toggle_fullscreen) {
        if (event.key.repeat == 0) {
          const bool fullscreen =
              (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
          SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
          render();
        }
      } else if (down.action == KeyDownAction::paste) {
        paste(SDL_GetClipboardText);
      } else if (down.action == KeyDownAction::open_report) {
        if (event.key.repeat == 0 && open_report_) open_report_();
      } else if (down.action == KeyDownAction::key) {
        queue_key(down.key);
      }
      break;
    }
#if SDL_VERSION_ATLEAST(2, 26, 0)
    case SDL_MOUSEBUTTONDOWN:
      // The middle button pastes the primary selection, as in X11 terminals
      // (SDL reads it from 2.26 on).
      if (event.button.button == SDL_BUTTON_MIDDLE) paste(SDL_GetPrimarySelectionText);
      break;
#endif
    case SDL_TEXTINPUT:
      for (std::string& key : keys_for_text(event.text.text)) queue_key(std::move(key));
      break;
    default:
      break;
  }
}

void SdlBackend::set_title(const std::string& title) {
  // Under X11, SDL converts the title after the locale's character type,
  // "C" here, so that nothing beyond ASCII would reach the window manager:
  // SDL sets WM_NAME, for the few window managers that read only that, in
  // ASCII, and _NET_WM_NAME, the title they show, is then set in UTF-8.
  std::string ascii;
  for (const char c : title) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) != 0x80) ascii += byte < 0x80 ? c : '?';  // one ? a character
  }
  SDL_SetWindowTitle(window_, ascii.c_str());
  if (!set_x11_utf8_title(window_, title)) SDL_SetWindowTitle(window_, title.c_str());
}

void SdlBackend::paste(char* (*get_text)()) {
  // Only a line entry takes a paste; it is not kept for a later one.
  if (!cursor_) return;
  char* text = get_text();
  if (text == nullptr) return;
  for (std::string& key : paste_keys(text)) queue_key(std::move(key));
  SDL_free(text);
}

void SdlBackend::queue_key(std::string key) {
  if (!keys_.push(std::move(key)) && !speaker_.sounding()) {
    // A full buffer beeps at once, as a PC's keyboard buffer did.
    speaker_.tone(500, 4);
    start_tones();
  }
}

void SdlBackend::start_tones() {
  if (!speaker_.has_waiting_tones()) return;
  quietly([this] {
    speaker_.start();
    return 0;
  });
}

void SdlBackend::update_blink(Uint32 now_ms) {
  if (!cursor_ || static_cast<Sint32>(now_ms - next_blink_ms_) < 0) return;
  cursor_shown_ = !cursor_shown_;
  next_blink_ms_ = now_ms + kCursorBlinkMs;
  render_cursor();
}

std::optional<SDL_Rect> SdlBackend::cursor_rect() const {
  if (!cursor_) return std::nullopt;
  const int lines = kCursorLastLine - kCursorFirstLine + 1;
  const int x0 = (cursor_->column - 1) * kCellWidth;
  const int y0 = (cursor_->row - 1) * kCellHeight + kCursorFirstLine;
  if (x0 < 0 || x0 + kCellWidth > kScreenWidth || y0 < 0 || y0 + lines > frame_height_) {
    return std::nullopt;
  }
  return SDL_Rect{x0, y0, kCellWidth, lines};
}

void SdlBackend::render_cursor() {
  const std::optional<SDL_Rect> cell = cursor_rect();
  if (!cell) return;
  std::array<std::uint32_t, kCursorPixels> pixels = under_cursor_;
  if (cursor_shown_) pixels.fill(cursor_rgb_);
  SDL_UpdateTexture(texture_, &*cell, pixels.data(), kCellWidth * sizeof(std::uint32_t));

  int output_width = 0;
  int output_height = 0;
  SDL_GetRendererOutputSize(renderer_, &output_width, &output_height);
  const SDL_Rect picture = picture_rect(output_width, output_height, frame_height_);
  // Below a whole factor the scaling of a part need not match that of the
  // whole picture: the whole is drawn again.
  if (picture.w < kScreenWidth || picture.w % kScreenWidth != 0) {
    render();
    return;
  }
  const int factor = picture.w / kScreenWidth;
  // The software renderer draws into the window's surface: the scaled cell
  // is copied there and only its rectangle is sent to the display.
  const SDL_Rect target{picture.x + cell->x * factor, picture.y + cell->y * factor,
                        cell->w * factor, cell->h * factor};
  SDL_RenderCopy(renderer_, texture_, &*cell, &target);
  SDL_RenderFlush(renderer_);
  SDL_UpdateWindowSurfaceRects(window_, &target, 1);
}

void SdlBackend::render() {
  // Before the program's first frame there is nothing to show.
  if (frame_height_ == 0) return;
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  int output_width = 0;
  int output_height = 0;
  SDL_GetRendererOutputSize(renderer_, &output_width, &output_height);
  const SDL_Rect source{0, 0, kScreenWidth, frame_height_};
  const SDL_Rect target = picture_rect(output_width, output_height, frame_height_);
  SDL_RenderCopy(renderer_, texture_, &source, &target);
  SDL_RenderPresent(renderer_);
}

}  // namespace foucault::sdl
