// The speaker: tones as square waves queued on an SDL audio device, so that
// they play one after the other while the program goes on.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace foucault::sdl {

inline constexpr double kTicksPerSecond = 18.2;

// The samples of one tone at the given rate: a square wave of moderate
// volume, faded in and out over a few milliseconds so that its edges do not
// click. The count is duration_ticks / 18.2 seconds of samples, rounded.
std::vector<std::int16_t> tone_samples(double freq_hz, double duration_ticks, int sample_rate);

class Speaker {
 public:
  Speaker() = default;
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;
  ~Speaker();

  // Opens the audio device; later calls do nothing. Without a device the
  // speaker stays silent: there is nothing to report, the program simply
  // runs without sound.
  void open();
  bool open_attempted() const { return open_attempted_; }
  bool is_open() const { return device_ != 0; }
  // Stops the sound and closes the device; before SDL_Quit.
  void close();
  // Queues a tone after those still playing; does nothing when silent.
  void tone(double freq_hz, double duration_ticks);
  // Whether samples of a queued tone are still waiting to be played.
  bool sounding() const;

 private:
  SDL_AudioDeviceID device_ = 0;
  int sample_rate_ = 0;
  bool open_attempted_ = false;
  bool audio_initialised_ = false;
};

}  // namespace foucault::sdl
