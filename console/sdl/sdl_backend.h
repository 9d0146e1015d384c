// The window backend: shows the screen in an SDL window, reads the keyboard
// through SDL's events and sounds tones on the audio device.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "console/backend.h"
#include "console/sdl/sdl_audio.h"
#include "console/sdl/sdl_keys.h"

namespace foucault::sdl {

inline constexpr char kWindowTitle[] = "Foucault";
// The desktop entry's id, which the window's class names.
inline constexpr char kDesktopId[] = "io.github.foucault_project.Foucault";
// Keys typed and not yet read beyond this are dropped with a tone: a million
// keys is hours of the program's work, a sender that has run away.
inline constexpr std::size_t kMaxWaitingKeys = std::size_t{1} << 20;
// Half a period of the line entry cursor's blinking.
inline constexpr Uint32 kCursorBlinkMs = 266;

// Where a frame of `frame_height` rows (480 in graphics, 400 in text mode)
// goes in an output of the given size: 640 x 480 at the largest whole factor
// that fits (the largest 4:3 area below 1 x), centred, with the frame centred
// vertically inside it.
SDL_Rect picture_rect(int output_width, int output_height, int frame_height);

struct WindowSize {
  int width;
  int height;
};

// The window's first size: 640 x 480 at the largest whole factor for which
// it fits the desktop's usable area with the frame the window manager puts
// around it (borders and title bar, together `border_width` and
// `border_height`); a desktop too small for the picture at 1 x gets it
// smaller, in its shape, never larger than the room (and never below a
// quarter).
WindowSize initial_window_size(int usable_width, int usable_height, int border_width,
                               int border_height);

class SdlBackend final : public Backend {
 public:
  // Opens the window. Returns nullptr and describes the failure in `error`
  // when no window can be opened: SDL's video fails, or SDL fell back to an
  // invisible driver (offscreen, dummy) that SDL_VIDEODRIVER did not ask for.
  static std::unique_ptr<SdlBackend> open(std::string& error);

  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;
  ~SdlBackend() override;

  void present(const Screen& screen, std::optional<EntryCursor> cursor) override;
  // Throws ProgramExit{0} when the window was closed or SIGINT/SIGTERM came.
  std::string poll_key() override;
  std::string wait_key() override;
  void tone(double freq_hz, double duration_ticks) override;
  bool tone_sounding() override { return speaker_.sounding(); }
  void set_title(const std::string& title) override;
  // What Ctrl+R does (the window program shows the journal's report); the
  // key is never the program's. Called on the window's thread, it must not
  // wait.
  void on_open_report(std::function<void()> open) { open_report_ = std::move(open); }

  // The pixels of the entry cursor: 8 columns of 2 scan lines.
  static constexpr int kCursorPixels = 16;

 private:
  SdlBackend() = default;

  // Handles every event waiting in SDL's queue.
  void pump_events();
  void handle_event(const SDL_Event& event);
  // Keeps a key for the program; beyond the bound the key is dropped with a
  // tone.
  void queue_key(std::string key);
  // Opens the audio device for the tones waiting, if any, with the sound
  // libraries' complaints silenced.
  void start_tones();
  // Ctrl+V, Shift+Insert, the middle button: the text's first line typed as
  // keys while a line entry waits, nothing otherwise. `get_text` is SDL's
  // clipboard or primary selection reader.
  void paste(char* (*get_text)());
  // Draws the last presented frame, and the cursor when it is in its
  // visible half period, into the window.
  void render();
  // Draws only the cursor's cell, in the half period it is in, and sends
  // only that rectangle to the display.
  void render_cursor();
  // The pixels of the texture the cursor covers, when it is on the picture.
  std::optional<SDL_Rect> cursor_rect() const;
  void update_blink(Uint32 now_ms);

  std::function<void()> open_report_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;  // 640 x 480; text mode uses its top 400 rows

  // The texture holds the presented frame (with the cursor when it shows);
  // these are the frame's pixels under the cursor.
  std::array<std::uint32_t, kCursorPixels> under_cursor_{};
  int frame_height_ = 0;
  std::optional<EntryCursor> cursor_;
  std::uint32_t cursor_rgb_ = 0;
  bool cursor_shown_ = false;
  Uint32 next_blink_ms_ = 0;

  // Whether SDL's event wait has run (see the destructor).
  bool waited_for_events_ = false;
  KeyBuffer keys_{kMaxWaitingKeys};
  Speaker speaker_;
};

}  // namespace foucault::sdl
