// A reader of the few EXIF tags a frame needs: the first directory (IFD0)
// for the orientation, and the EXIF directory it points to for the
// exposure. Directories are walked once each, with every read bounds
// checked, so a forged block costs its size at most.
#include "photos/exif.h"

#include <cmath>
#include <cstdint>

namespace foucault::photos {

namespace {

class Tiff {
 public:
  explicit Tiff(std::string_view bytes) : b_(bytes) {
    if (b_.size() < 8) return;
    if (b_.substr(0, 4) == std::string_view("II*\0", 4)) {
      little_ = true;
    } else if (b_.substr(0, 4) == std::string_view("MM\0*", 4)) {
      little_ = false;
    } else {
      return;
    }
    valid_ = true;
  }
  bool valid() const { return valid_; }

  std::optional<std::uint32_t> u16(std::size_t at) const {
    if (at + 2 > b_.size()) return std::nullopt;
    const auto a = static_cast<unsigned char>(b_[at]);
    const auto c = static_cast<unsigned char>(b_[at + 1]);
    return little_ ? (c << 8 | a) : (a << 8 | c);
  }
  std::optional<std::uint32_t> u32(std::size_t at) const {
    const auto low = u16(little_ ? at : at + 2);
    const auto high = u16(little_ ? at + 2 : at);
    if (!low || !high) return std::nullopt;
    return *high << 16 | *low;
  }

  struct Entry {
    std::uint32_t tag = 0;
    std::uint32_t type = 0;
    std::uint32_t count = 0;
    std::size_t value_at = 0;  // where the value, or its offset, is
  };

  // The entries of the directory at `at`, up to a sane number.
  template <typename Visit>
  void directory(std::size_t at, const Visit& visit) const {
    const auto count = u16(at);
    if (!count || *count > 1000) return;
    for (std::uint32_t i = 0; i < *count; ++i) {
      const std::size_t entry = at + 2 + 12 * static_cast<std::size_t>(i);
      const auto tag = u16(entry);
      const auto type = u16(entry + 2);
      const auto n = u32(entry + 4);
      if (!tag || !type || !n) return;
      visit(Entry{*tag, *type, *n, entry + 8});
    }
  }

  // A SHORT or LONG held in the entry itself.
  std::optional<std::uint32_t> whole(const Entry& e) const {
    if (e.count != 1) return std::nullopt;
    if (e.type == 3) return u16(e.value_at);
    if (e.type == 4) return u32(e.value_at);
    return std::nullopt;
  }
  // An unsigned RATIONAL, through its offset.
  std::optional<double> rational(const Entry& e) const {
    if (e.type != 5 || e.count != 1) return std::nullopt;
    const auto offset = u32(e.value_at);
    if (!offset) return std::nullopt;
    const auto top = u32(*offset);
    const auto bottom = u32(static_cast<std::size_t>(*offset) + 4);
    if (!top || !bottom || *bottom == 0) return std::nullopt;
    return static_cast<double>(*top) / *bottom;
  }

 private:
  std::string_view b_;
  bool little_ = true;
  bool valid_ = false;
};

std::optional<double> positive(std::optional<double> value) {
  if (value && std::isfinite(*value) && *value > 0) return value;
  return std::nullopt;
}

}  // namespace

ExifTags exif_tags(std::string_view bytes) {
  ExifTags tags;
  const Tiff tiff(bytes);
  if (!tiff.valid()) return tags;
  const auto first = tiff.u32(4);
  if (!first) return tags;
  std::optional<std::uint32_t> exif_at;
  tiff.directory(*first, [&](const Tiff::Entry& e) {
    if (e.tag == 0x0112) {
      if (const auto o = tiff.whole(e); o && *o >= 1 && *o <= 8) {
        tags.orientation = static_cast<int>(*o);
      }
    } else if (e.tag == 0x8769) {
      exif_at = tiff.whole(e);
    }
  });
  if (exif_at && *exif_at != *first) {
    tiff.directory(*exif_at, [&](const Tiff::Entry& e) {
      if (e.tag == 0x829A) {
        tags.exposure_s = positive(tiff.rational(e));
      } else if (e.tag == 0x829D) {
        tags.f_number = positive(tiff.rational(e));
      } else if (e.tag == 0x8827) {
        if (const auto iso = tiff.whole(e); iso && *iso > 0) tags.iso = *iso;
      } else if (e.tag == 0xA402) {
        if (const auto mode = tiff.whole(e); mode && *mode <= 2) {
          tags.exposure_mode = static_cast<int>(*mode);
        }
      }
    });
  }
  return tags;
}

}  // namespace foucault::photos
