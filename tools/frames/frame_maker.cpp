// The frame maker: tester images turned into camera frames and written out.
#include "tools/frames/frame_maker.h"

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>

#include "optics/tester_image.h"

namespace foucault::frames {

namespace {

// libpng calls this for each piece of output; the I/O pointer is the string handed to
// png_set_write_fn, which must outlive the writing.
void append_png(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), length);
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open leaves the stream in a failed state too, so this one test covers both opening
  // and writing.
  if (!out) throw std::runtime_error(path + ": cannot be written");
}

}  // namespace

std::vector<double> knife_steps(double from_mm, double to_mm, double step_mm) {
  std::vector<double> steps;
  // The small addend saves an end point lost to rounding: 0.3 / 0.1 comes out just under 3, and
  // floor alone would drop the last of the four steps 0, 0.1, 0.2, 0.3. An end below the start
  // gives a negative count and an empty list.
  const int count = static_cast<int>(std::floor((to_mm - from_mm) / step_mm + 1e-9));
  // Multiplying by i, instead of adding the step repeatedly, keeps rounding errors from piling up.
  for (int i = 0; i <= count; ++i) steps.push_back(from_mm + i * step_mm);
  return steps;
}

std::string encode_png(int width, int height, int channels, int bit_depth,
                       const std::vector<std::uint16_t>& samples) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng's default error handler jumps back to this point, so it must be set before the calls
  // that configure and write the image.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("PNG encoding failed");
  }
  png_set_write_fn(png, &out, append_png, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
               bit_depth, channels == 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Level 1 favours speed over size; PNG is lossless, so the pixels are unaffected.
  png_set_compression_level(png, 1);
  png_write_info(png, info);
  const std::size_t per_row = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
  std::vector<unsigned char> row(per_row * (bit_depth == 16 ? 2 : 1));
  for (int y = 0; y < height; ++y) {
    // Samples are packed row after row without padding, channels interleaved, so the vector must
    // hold width * height * channels values.
    const std::uint16_t* in = samples.data() + static_cast<std::size_t>(y) * per_row;
    for (std::size_t i = 0; i < per_row; ++i) {
      if (bit_depth == 16) {
        // PNG stores 16-bit samples high byte first: 0x1234 is written as 0x12, 0x34.
        row[2 * i] = static_cast<unsigned char>(in[i] >> 8);
        row[2 * i + 1] = static_cast<unsigned char>(in[i] & 0xFF);
      } else {
        // At 8 bits only the low byte is kept, so callers must already have scaled samples to
        // 0..255.
        row[i] = static_cast<unsigned char>(in[i]);
      }
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::string encode_jpeg(int width, int height, int channels,
                        const std::vector<std::uint8_t>& samples, int quality) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr errors{};
  // The error manager must be in place before jpeg_create_compress, which may already report
  // through it.
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // Given a null buffer and size 0, libjpeg allocates the memory itself and enlarges it as needed.
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = channels;
  cinfo.in_color_space = channels == 3 ? JCS_RGB : JCS_GRAYSCALE;
  // The defaults depend on in_color_space, so that is set first; they also reset the quantization
  // tables, so the quality comes after.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  const std::size_t per_row = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
  while (cinfo.next_scanline < cinfo.image_height) {
    // libjpeg's row type is not const, hence the cast; compression only reads the samples. The
    // library advances next_scanline, which ends the loop.
    JSAMPROW row[1] = {const_cast<unsigned char*>(samples.data()) + cinfo.next_scanline * per_row};
    jpeg_write_scanlines(&cinfo, row, 1);
  }
  jpeg_finish_compress(&cinfo);
  // buffer and size are final only after jpeg_finish_compress, so the copy waits for it.
  std::string out(reinterpret_cast<const char*>(buffer), size);
  jpeg_destroy_compress(&cinfo);
  // jpeg_destroy_compress does not release the memory destination's buffer; that is left to the
  // caller.
  std::free(buffer);
  return out;
}

// Renders one frame per knife position, passes it through the camera model and saves it, then
// writes the list and returns the list's path. The folder must already exist, because opening a
// file does not create it.
std::string write_frame_run(const FrameRun& run, const std::string& folder) {
  optics::TesterSetup setup;
  setup.pattern = optics::TesterPattern::foucault;
  setup.slit_mm = run.slit_mm;
  setup.mask = run.mask;
  setup.window_deg = run.window_deg;
  setup.framing = {run.width, run.height, run.centre_x_px, run.centre_y_px, run.radius_px};
  // One generator serves the whole run, so the noise differs from frame to frame, yet the same run
  // and seed repeat it.
  std::mt19937_64 random(run.seed);
  std::normal_distribution<double> normal(0, 1);
  const std::size_t pixels =
      static_cast<std::size_t>(run.width) * static_cast<std::size_t>(run.height);
  std::string list = "file,knife_mm\n";
  for (std::size_t f = 0; f < run.knife_mm.size(); ++f) {
    setup.knife_mm = run.knife_mm[f];
    const optics::Image image = optics::tester_image(run.mirror, run.surface, setup);
    const double top = run.format == FrameFormat::png16 ? 65535 : 255;
    std::vector<std::uint16_t> wide(pixels);
    // Stays empty unless the format is JPEG, and its emptiness is the test in the pixel loop.
    std::vector<std::uint8_t> narrow(run.format == FrameFormat::jpeg ? pixels : 0);
    for (int y = 0; y < run.height; ++y) {
      for (int x = 0; x < run.width; ++x) {
        double v = image.at(x, y);
        // Light rises linearly from left to right, scaled so that the right edge gets the full
        // exposure: with vignetting 0.2 the left edge gets 0.8 / 1.2 = 0.67 of it.
        v *= run.exposure * (1 + run.vignetting * (2 * (x + 0.5) / run.width - 1)) /
             (1 + run.vignetting);
        if (run.noise > 0) v += run.noise * normal(random);
        // Clamping comes after the noise and before the gamma, since a negative v would give NaN
        // in the power and a v above 1 would overflow the sample.
        v = std::clamp(v, 0.0, 1.0);
        if (run.gamma != 1) v = std::pow(v, 1 / run.gamma);
        const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(run.width) +
                               static_cast<std::size_t>(x);
        wide[at] = static_cast<std::uint16_t>(std::lround(v * top));
        if (!narrow.empty()) narrow[at] = static_cast<std::uint8_t>(wide[at]);
      }
    }
    char name[32];
    // Numbers start at 0 and are padded to three digits, so names sort in knife order up to
    // frame_999.
    std::snprintf(name, sizeof name, "frame_%03zu.%s", f,
                  run.format == FrameFormat::jpeg ? "jpg" : "png");
    write_file(folder + "/" + name,
               run.format == FrameFormat::jpeg
                   ? encode_jpeg(run.width, run.height, 1, narrow, run.jpeg_quality)
                   : encode_png(run.width, run.height, 1, run.format == FrameFormat::png16 ? 16 : 8,
                                wide));
    char line[96];
    // The list rounds the position to 0.0001 mm, while the image was rendered with the unrounded
    // value.
    std::snprintf(line, sizeof line, "%s,%.4f\n", name, run.knife_mm[f]);
    list += line;
  }
  const std::string path = folder + "/frames.csv";
  // Written last, so a frame that fails to save throws before the list is touched.
  write_file(path, list);
  return path;
}

}  // namespace foucault::frames
