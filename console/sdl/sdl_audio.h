// The speaker: tones as square waves queued on an SDL audio device, so that
// they play one after the other while the program goes on.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace foucault::sdl {

inline constexpr double kTicksPerSecond = 18.2;

// The samples of one tone at the given rate: a square wave of moderate
// volume, faded in and out over a few milliseconds so that its edges do not
// click. The count is duration_ticks / 18.2 seconds of samples, rounded.
std::vector<std::int16_t> tone_samples(double freq_hz, double duration_ticks, int sample_rate);

// The device is opened only while there is something to play: at the first
// tone after a silence, and closed again once its queue has played, so that
// no audio thread wakes while the program waits for the user.
class Speaker {
 public:
  Speaker() = default;
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;
  ~Speaker();

  // Keeps a tone to play after those still sounding; returns at once. The
  // device is not opened here: see start().
  void tone(double freq_hz, double duration_ticks);
  bool has_waiting_tones() const { return !waiting_.empty(); }
  // Opens the device if tones wait for it and queues them. Called once the
  // picture is on the screen, so that the window never waits for the sound
  // system. When no device can be opened the tones are dropped and none is
  // tried again: the program simply runs without sound.
  void start();
  // Closes the device once everything queued has played. Returns the
  // milliseconds after which to call it again, or nothing once it is closed.
  std::optional<Uint32> rest(Uint32 now_ms);
  bool is_open() const { return device_ != 0; }
  // Stops the sound and closes the device; before SDL_Quit.
  void close();
  // Whether a tone waits or its samples are still queued to be played.
  bool sounding() const;

 private:
  struct Tone {
    double freq_hz;
    double duration_ticks;
  };

  std::vector<Tone> waiting_;
  SDL_AudioDeviceID device_ = 0;
  int sample_rate_ = 0;
  bool unavailable_ = false;
  // When the last queued sample should have left the device's own buffer.
  Uint32 played_by_ms_ = 0;
};

}  // namespace foucault::sdl
