// The window's picture placement and the speaker's tone samples.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/sdl/sdl_audio.h"
#include "console/sdl/sdl_backend.h"

namespace foucault::sdl {
namespace {

void expect_rect(const SDL_Rect& r, int x, int y, int w, int h) {
  EXPECT_EQ(r.x, x);
  EXPECT_EQ(r.y, y);
  EXPECT_EQ(r.w, w);
  EXPECT_EQ(r.h, h);
}

TEST(SdlLayout, AWholeFactorCentredOnBlack) {
  struct Case {
    const char* what;
    int output_width, output_height, frame_height;
    SDL_Rect expected;
  };
  const Case cases[] = {
      {"window at scale 2", 1280, 960, 480, {0, 0, 1280, 960}},
      // Text mode: 400 of the 480 rows, centred in the same area.
      {"text mode at scale 2", 1280, 960, 400, {0, 80, 1280, 800}},
      {"full HD: 2 x, not 2.25 x", 1920, 1080, 480, {320, 60, 1280, 960}},
      {"full HD, text mode", 1920, 1080, 400, {320, 140, 1280, 800}},
      {"1000 x 700: 1 x, not 1.458 x", 1000, 700, 480, {180, 110, 640, 480}},
      {"just short of 3 x", 1919, 1440, 480, {319, 240, 1280, 960}},
      {"exactly 3 x", 1920, 1440, 480, {0, 0, 1920, 1440}},
      {"tall window", 640, 1000, 480, {0, 260, 640, 480}},
      {"tall window, text mode", 640, 1000, 400, {0, 300, 640, 400}},
      {"below 1 x it shrinks, 4:3", 320, 240, 480, {0, 0, 320, 240}},
      {"below 1 x, wide", 800, 300, 480, {200, 0, 400, 300}},
      {"below 1 x, text mode", 320, 240, 400, {0, 20, 320, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expect_rect(picture_rect(c.output_width, c.output_height, c.frame_height), c.expected.x,
                c.expected.y, c.expected.w, c.expected.h);
  }
  const SDL_Rect r = picture_rect(1001, 333, 480);
  EXPECT_LE(r.x + r.w, 1001);
  EXPECT_LE(r.y + r.h, 333);
  EXPECT_GE(r.x, 0);
  EXPECT_GE(r.y, 0);
}

TEST(SdlLayout, InitialWindowIsTheLargestWholeFactorThatFitsWithItsFrame) {
  struct Case {
    int usable_width, usable_height, border_width, border_height;
    int width, height;
  };
  for (const Case& c :
       std::vector<Case>{{1280, 1024, 0, 0, 1280, 960},
                         {1920, 1050, 2, 30, 1280, 960},
                         {1366, 738, 0, 0, 640, 480},
                         {3840, 2100, 0, 0, 2560, 1920},
                         // 1280 x 960 with a title bar: 2 x would leave the bottom off
                         // the screen.
                         {1280, 960, 0, 0, 1280, 960},
                         {1280, 960, 2, 22, 640, 480},
                         {1282, 982, 2, 22, 1280, 960},
                         // A desktop too small for the picture gets it smaller, whole.
                         {800, 400, 0, 20, 506, 380},
                         {100, 50, 0, 0, 160, 120}}) {
    SCOPED_TRACE(std::to_string(c.usable_width) + "x" + std::to_string(c.usable_height) + " less " +
                 std::to_string(c.border_width) + "x" + std::to_string(c.border_height));
    const WindowSize size =
        initial_window_size(c.usable_width, c.usable_height, c.border_width, c.border_height);
    EXPECT_EQ(size.width, c.width);
    EXPECT_EQ(size.height, c.height);
  }
}

TEST(SdlTone, LastsItsTicksAtTheSampleRate) {
  struct Case {
    double ticks;
    int rate;
    std::size_t samples;
  };
  // 4 ticks at 48 kHz: 4 / 18.2 * 48000 = 10549.45 samples.
  for (const Case c :
       {Case{4, 48000, 10549}, Case{1, 44100, 2423}, Case{18.2, 48000, 48000}, Case{0, 48000, 0}}) {
    SCOPED_TRACE(c.ticks);
    EXPECT_EQ(tone_samples(500, c.ticks, c.rate).size(), c.samples);
  }
}

TEST(SdlTone, SquareWaveOfItsFrequencyFadedAtBothEdges) {
  const int rate = 48000;
  const std::vector<std::int16_t> samples = tone_samples(500, 18.2, rate);
  ASSERT_EQ(samples.size(), 48000u);

  // One second of 500 Hz changes sign 1000 times.
  int sign_changes = 0;
  for (std::size_t i = 1; i < samples.size(); ++i) {
    if ((samples[i - 1] < 0) != (samples[i] < 0)) ++sign_changes;
  }
  EXPECT_NEAR(sign_changes, 1000, 2);

  // The edges start and end at silence and rise without a jump.
  EXPECT_EQ(samples.front(), 0);
  EXPECT_EQ(samples.back(), 0);
  int peak = 0;
  for (const std::int16_t s : samples) peak = std::max(peak, std::abs(int{s}));
  for (std::size_t i = 1; i < 48; ++i) EXPECT_LT(std::abs(int{samples[i]}), peak) << i;
  // A moderate volume: well clear of both silence and full scale.
  EXPECT_GT(peak, 3000);
  EXPECT_LT(peak, 16000);
}

TEST(SdlTone, InaudibleFrequenciesAreSilenceOfTheSameLength) {
  for (const double freq : {0.0, -5.0, 30000.0}) {
    SCOPED_TRACE(freq);
    const std::vector<std::int16_t> samples = tone_samples(freq, 2, 48000);
    EXPECT_EQ(samples.size(), 5275u);
    for (const std::int16_t s : samples) ASSERT_EQ(s, 0);
  }
}

// SDL's dummy driver plays queued samples at their real rate, silently.
TEST(SdlSpeaker, OpensAtTheFirstToneAndClosesOnceItHasPlayed) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  Speaker speaker;
  EXPECT_FALSE(speaker.sounding());
  EXPECT_EQ(speaker.rest(SDL_GetTicks()), std::nullopt);
  speaker.tone(500, 1);  // 55 ms
  EXPECT_TRUE(speaker.sounding());
  EXPECT_FALSE(speaker.is_open());  // the device waits for start()
  speaker.start();
  if (!speaker.is_open()) GTEST_SKIP() << "no audio device: " << SDL_GetError();
  EXPECT_TRUE(speaker.sounding());
  // Each wake-up the speaker asks for is honoured until it closes.
  const Uint32 give_up = SDL_GetTicks() + 5000;
  for (std::optional<Uint32> wait = speaker.rest(SDL_GetTicks()); wait;
       wait = speaker.rest(SDL_GetTicks())) {
    ASSERT_LT(SDL_GetTicks(), give_up);
    SDL_Delay(*wait);
  }
  EXPECT_FALSE(speaker.is_open());
  EXPECT_FALSE(speaker.sounding());

  // A later tone opens it again; closing stops a long one at once.
  speaker.tone(500, 91);  // five seconds
  speaker.start();
  EXPECT_TRUE(speaker.is_open());
  ASSERT_TRUE(speaker.rest(SDL_GetTicks()).has_value());
  speaker.close();
  EXPECT_FALSE(speaker.sounding());
  ::unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace foucault::sdl
