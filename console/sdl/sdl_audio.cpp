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
// When a device closes, after its tones or as the program ends, its thread
// waits for two of its buffers to drain: a small buffer keeps that wait to a
// few milliseconds (2048 samples made it 130 ms, felt as a slow close).
constexpr Uint16 kDeviceBufferSamples = 256;
// Once the queue is empty the device still holds a buffer or two of samples
// (about 10 ms at 48 kHz) before they are heard out: the device closes
// after this margin.
constexpr Uint32 kDrainMarginMs = 250;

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
  waiting_.clear();
  if (device_ == 0) return;
  // Silent at once: nothing queued is played out while the device closes.
  SDL_PauseAudioDevice(device_, 1);
  SDL_ClearQueuedAudio(device_);
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  // The driver's threads end with the subsystem.
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void Speaker::tone(double freq_hz, double duration_ticks) {
  if (!unavailable_) waiting_.push_back({freq_hz, duration_ticks});
}

bool Speaker::sounding() const {
  return !waiting_.empty() || (device_ != 0 && SDL_GetQueuedAudioSize(device_) > 0);
}

void Speaker::start() {
  if (waiting_.empty()) return;
  if (device_ == 0 && !unavailable_) {
    // The audio driver starts threads of its own. They must not take the
    // SIGINT and SIGTERM meant for the main thread, whose event wait has to
    // wake up to turn them into a quit request. (Windows has no such
    // signals to threads.)
#ifndef _WIN32
    sigset_t quit_signals;
    sigset_t previous;
    sigemptyset(&quit_signals);
    sigaddset(&quit_signals, SIGINT);
    sigaddset(&quit_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &quit_signals, &previous);
#endif
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
      SDL_AudioSpec wanted{};
      wanted.freq = kRequestedRate;
      wanted.format = AUDIO_S16SYS;
      wanted.channels = 1;
      wanted.samples = kDeviceBufferSamples;
      SDL_AudioSpec obtained{};
      device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
      if (device_ != 0) {
        sample_rate_ = obtained.freq;
        SDL_PauseAudioDevice(device_, 0);
      } else {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
      }
    }
#ifndef _WIN32
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
#endif
    unavailable_ = device_ == 0;
  }
  for (const Tone& t : waiting_) {
    if (device_ == 0) break;
    const std::vector<std::int16_t> samples =
        tone_samples(t.freq_hz, t.duration_ticks, sample_rate_);
    if (samples.empty()) continue;
    SDL_QueueAudio(device_, samples.data(),
                   static_cast<Uint32>(samples.size() * sizeof(std::int16_t)));
  }
  waiting_.clear();
  if (device_ != 0) rest(SDL_GetTicks());
}

std::optional<Uint32> Speaker::rest(Uint32 now_ms) {
  if (device_ == 0) return std::nullopt;
  const Uint32 queued_bytes = SDL_GetQueuedAudioSize(device_);
  if (queued_bytes > 0) {
    const auto queued_ms = static_cast<Uint32>(std::uint64_t{queued_bytes} / sizeof(std::int16_t) *
                                               1000 / static_cast<Uint32>(sample_rate_));
    played_by_ms_ = now_ms + queued_ms + kDrainMarginMs;
    return queued_ms + kDrainMarginMs;
  }
  const auto left = static_cast<Sint32>(played_by_ms_ - now_ms);
  if (left > 0) return static_cast<Uint32>(left);
  close();
  return std::nullopt;
}

}  // namespace foucault::sdl
