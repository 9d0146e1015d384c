// Reads an interferometer's list of Zernike coefficients.
#include "notebook/zernike_file.h"

#include <charconv>
#include <cmath>
#include <sstream>
#include <system_error>

#include "notebook/input_file.h"
#include "notebook/notebook.h"

namespace foucault::notebook {

namespace {

// Such a list is a few dozen lines.
constexpr std::size_t kMaxListBytes = std::size_t{1} << 20;
// Bounds the terms read() keeps. symmetric_order tries orders up to twice this, so order 12 still
// gets its number there and is set aside by the comparison in read().
constexpr int kHighestOrder = 10;

// The carriage return is stripped too, since std::getline leaves it on lines that end in CR LF. A
// text of blanks alone gives an empty one, which read() skips.
std::string trimmed(const std::string& text) {
  const std::size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return "";
  const std::size_t end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

// A finite decimal number and nothing else, or nothing; whatever the locale.
std::optional<double> number_of(const std::string& text) {
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  // from_chars takes no plus sign: one is allowed before the digits.
  if (begin != end && *begin == '+') {
    ++begin;
    // With the plus skipped, from_chars would take the minus of "+-5" and return -5.
    if (begin != end && (*begin == '+' || *begin == '-')) return std::nullopt;
  }
  if (begin == end) return std::nullopt;
  double value = 0;
  const auto [stop, error] = std::from_chars(begin, end, value);
  // from_chars stops without an error at the first character it cannot use, so "12abc" would give
  // 12, and it accepts "inf" and "nan"; the last two tests refuse these.
  if (error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Good for one list: header() fills convention_ and list_ as read() goes down the lines, and
// nothing resets them for a second call.
class ListReader {
 public:
  explicit ListReader(std::string name) : name_(std::move(name)) {}

  ZernikeList read(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    std::vector<int> seen;
    struct Pending {
      int line, index;
      double value;
    };
    // Terms wait here until the last line, because the convention and wavelength that convert them
    // may come after them.
    std::vector<Pending> terms;
    while (std::getline(lines, line)) {
      ++number;
      const std::size_t hash = line.find('#');
      // The comment is cut off before the search for '=', or a term with an equals sign in its
      // comment would be taken for a header line.
      const std::string body = trimmed(hash == std::string::npos ? line : line.substr(0, hash));
      if (body.empty()) continue;
      const std::size_t equals = body.find('=');
      if (equals != std::string::npos) {
        header(number, trimmed(body.substr(0, equals)), trimmed(body.substr(equals + 1)));
        continue;
      }
      std::string spaced = body;
      for (char& c : spaced) {
        if (c == ',' || c == ';' || c == '\t') c = ' ';
      }
      std::istringstream fields(spaced);
      std::string index_text;
      std::string value_text;
      std::string extra;
      // A lone field leaves value_text empty and a third one fills extra; both are refused. Runs
      // of blanks count as one separator, so "8, 0.052" gives two fields.
      fields >> index_text >> value_text >> extra;
      if (value_text.empty() || !extra.empty()) {
        fail(number, "term", "expected an index and a coefficient, or key = value");
      }
      const std::optional<double> index = number_of(index_text);
      // The index is read as a double, so "8.0" passes as 8; the upper bound also keeps the cast
      // to int below in range.
      if (!index || *index != std::floor(*index) || *index < 0 || *index > 10'000) {
        fail(number, "term", "the index \"" + index_text + "\" is not a whole number from 0");
      }
      const std::optional<double> value = number_of(value_text);
      if (!value) fail(number, "term", "the coefficient \"" + value_text + "\" is not a number");
      const int i = static_cast<int>(*index);
      for (int earlier : seen) {
        if (earlier == i) fail(number, "term", "index " + std::to_string(i) + " given twice");
      }
      seen.push_back(i);
      terms.push_back({number, i, *value});
    }
    if (!convention_) fail(0, "convention", "missing: fringe, fringe1 or noll");
    if (!list_.wavelength_nm) fail(0, "wavelength_nm", "missing");
    if (!list_.aperture_mm)
      fail(0, "aperture", "missing: the diameter the terms are normalised over, mm");
    if (terms.empty()) fail(0, "term", "no term: add lines of an index and a coefficient");
    list_.convention = *convention_;
    for (const Pending& t : terms) {
      const std::optional<int> order = symmetric_order(list_.convention, t.index);
      if (!order || *order > kHighestOrder) {
        ++list_.set_aside;
        continue;
      }
      if (*order == 0) continue;  // piston: nothing to compare
      // From waves to nanometres: 0.052 at 632.8 nm is 32.9 nm.
      double peak = t.value * list_.wavelength_nm;
      // A symmetric term of unit RMS peaks at sqrt(n + 1), so a Noll defocus (n = 2) grows by
      // 1.732; the fringe conventions are peak-normalised already.
      if (list_.convention == ZernikeConvention::noll) peak *= std::sqrt(*order + 1.0);
      list_.peak_nm.emplace_back(*order, peak);
    }
    return list_;
  }

 private:
  // Never returns, so callers may dereference an optional right after the test that calls it.
  [[noreturn]] void fail(int line, const std::string& field, const std::string& what) const {
    throw InputError(name_, line, line > 0 ? 1 : 0, field, what);
  }

  void header(int line, const std::string& key, const std::string& value) {
    auto positive = [&](double most) {
      const std::optional<double> v = number_of(value);
      if (!v || *v <= 0 || *v > most) {
        fail(line, key,
             "expected a positive number up to " + std::to_string(static_cast<int>(most)) +
                 ", found \"" + value + "\"");
      }
      return *v;
    };
    if (key == "convention") {
      if (value == "fringe") {
        convention_ = ZernikeConvention::fringe;
      } else if (value == "fringe1") {
        convention_ = ZernikeConvention::fringe1;
      } else if (value == "noll") {
        convention_ = ZernikeConvention::noll;
      } else {
        fail(line, key, "unknown word \"" + value + "\" (expected fringe, fringe1, noll)");
      }
    } else if (key == "wavelength_nm") {
      list_.wavelength_nm = positive(kMaxWavelengthNm);
      // positive() bounds the value only from above, so the lower limit needs its own test.
      if (list_.wavelength_nm < kMinWavelengthNm) fail(line, key, "must be from 200 to 2000 nm");
    } else if (key == "aperture") {
      list_.aperture_mm = positive(kMaxLengthMm);
    } else if (key == "null") {
      if (value != "removed" && value != "kept") {
        fail(line, key, "unknown word \"" + value + "\" (expected removed, kept)");
      }
      list_.null_kept = value == "kept";
    } else if (key == "uncertainty") {
      // Not through positive(), since an uncertainty of 0 is allowed.
      const std::optional<double> v = number_of(value);
      if (!v || *v < 0 || *v > 10) fail(line, key, "expected a number of waves from 0 to 10");
      list_.uncertainty_waves = *v;
    } else {
      // An unknown key is an error, so that a misspelt optional one is not silently left at its
      // default.
      fail(line, key,
           "unknown field (known: convention, wavelength_nm, aperture, null, uncertainty)");
    }
  }

  std::string name_;
  std::optional<ZernikeConvention> convention_;
  ZernikeList list_;
};

}  // namespace

// Computes the index of each even order's symmetric term until one matches: fringe 8 is reached at
// n = 4, k = 2, as 3 * 3 - 1. An index that matches none, a negative one included, gives nothing.
std::optional<int> symmetric_order(ZernikeConvention convention, int index) {
  for (int n = 0; n <= 2 * kHighestOrder; n += 2) {
    const int k = n / 2;
    int symmetric = 0;
    switch (convention) {
      case ZernikeConvention::fringe:
        symmetric = (k + 1) * (k + 1) - 1;
        break;
      case ZernikeConvention::fringe1:
        symmetric = (k + 1) * (k + 1);
        break;
      case ZernikeConvention::noll:
        // Orders below n hold n(n + 1) / 2 terms and Noll counts from 1, the symmetric term coming
        // first in its order: 4 for n = 2, 11 for n = 4.
        symmetric = n * (n + 1) / 2 + 1;
        break;
    }
    if (symmetric == index) return n;
  }
  return std::nullopt;
}

ZernikeList read_zernike_list(const std::string& path) {
  return ListReader(path).read(InputFile(path, kMaxListBytes, "a list of Zernike terms").rest());
}

ZernikeList read_zernike_text(const std::string& name, const std::string& text) {
  return ListReader(name).read(text);
}

}  // namespace foucault::notebook
