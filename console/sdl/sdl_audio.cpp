// Tone synthesis and the audio device of the window program.
#include "console/sdl/sdl_audio.h"

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <csignal>

namespace foucault::sdl {
namespace {

constexpr double kAmplitude = 0.2 * 32767;  // loud enough to hear, never harsh
constexpr double kFadeSeconds = 0.004;
constexpr int kRequestedRate = 48000;

}  // namespace

std::vector<std::int16_t> tone_samples(double freq_hz, double duration_ticks, int sample_rate) {
  const double count = std::nearbyint(duration_ticks / kTicksPerSecond * sample_rate);
  if (!(count >= 1) || sample_rate <= 0) return {};
  std::vector<std::int16_t> samples(static_cast<std::size_t>(count), 0);
  // A frequency the device cannot reproduce is heard as silence.
  if (!(freq_hz > 0) || freq_hz >= sample_rate / 2.0) return samples;

  const std::size_t n = samples.size();
  const std::size_t fade = std::min(static_cast<std::size_t>(kFadeSeconds * sample_rate), n / 2);
  for (std::size_t i = 0; i < n; ++i) {
    const double cycles = static_cast<double>(i) * freq_hz / sample_rate;
    const double level = cycles - std::floor(cycles) < 0.5 ? 1.0 : -1.0;
    double gain = 1.0;
    if (fade > 0) {
      const std::size_t from_edge = std::min(i, n - 1 - i);
      if (from_edge < fade) gain = static_cast<double>(from_edge) / static_cast<double>(fade);
    }
    samples[i] = static_cast<std::int16_t>(std::lround(level * gain * kAmplitude));
  }
  return samples;
}

Speaker::~Speaker() { close(); }

void Speaker::close() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  device_ = 0;
  if (audio_initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  audio_initialised_ = false;
}

void Speaker::open() {
  if (open_attempted_) return;
  open_attempted_ = true;
  // The audio driver starts threads of its own. They must not take the
  // SIGINT and SIGTERM meant for the main thread, whose event wait has to
  // wake up to turn them into a quit request.
  sigset_t quit_signals;
  sigset_t previous;
  sigemptyset(&quit_signals);
  sigaddset(&quit_signals, SIGINT);
  sigaddset(&quit_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &quit_signals, &previous);

  audio_initialised_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  if (audio_initialised_) {
    SDL_AudioSpec wanted{};
    wanted.freq = kRequestedRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 2048;  // tones need no low latency; fewer wake-ups
    SDL_AudioSpec obtained{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device_ != 0) {
      sample_rate_ = obtained.freq;
      SDL_PauseAudioDevice(device_, 0);
    }
  }

  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

bool Speaker::sounding() const { return device_ != 0 && SDL_GetQueuedAudioSize(device_) > 0; }

void Speaker::tone(double freq_hz, double duration_ticks) {
  if (device_ == 0) return;
  const std::vector<std::int16_t> samples = tone_samples(freq_hz, duration_ticks, sample_rate_);
  if (samples.empty()) return;
  SDL_QueueAudio(device_, samples.data(),
                 static_cast<Uint32>(samples.size() * sizeof(std::int16_t)));
}

}  // namespace foucault::sdl
