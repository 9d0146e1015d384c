// A mirror notebook: the mirror and its reading sets grouped into sessions,
// as read from a hand-written TOML file or from the program's journal.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/analysis.h"

namespace foucault::notebook {

enum class Units { mm, in };

// The length of an inch, exactly, in millimetres.
inline constexpr double kMmPerInch = 25.4;

// Every draw of the confidence reduces every zone: a list of thousands would
// keep a report busy for minutes, and no zonal screen has them.
inline constexpr std::size_t kMaxZones = 100;

// The bounds of what a notebook or a journal line may give: no mirror,
// obstruction or reading reaches 10 m, no radius of curvature 200 m (the
// window program takes a focal length up to 100 times a diameter of up to a
// metre), and the wavelength is light a mirror is tested in. Beyond them the
// figures would overflow to nothing sensible.
inline constexpr double kMaxLengthMm = 10'000;
// A mirror's rotation on its stand, in degrees: a turn either way and no more.
inline constexpr double kMaxAngleDeg = 360;
inline constexpr double kMaxRadiusOfCurvatureMm = 200'000;
// Mirrors are figured to conics of a few units either way; far beyond, the
// sag of the conic overflows and its theoretical readings would all be 0.
inline constexpr double kMaxConic = 1'000;
inline constexpr double kMinWavelengthNm = 200;
inline constexpr double kMaxWavelengthNm = 2'000;

struct Notebook {
  analysis::Mirror mirror;  // lengths converted to millimetres
  Units units = Units::mm;  // how the file wrote them, and how the report shows them
  std::vector<analysis::Session> sessions;  // oldest first
};

// A file that cannot be taken, with the place of the fault, the way compilers
// print it: "file:line:column: field: what is wrong".
class InputError : public std::runtime_error {
 public:
  InputError(std::string file, int line, int column, const std::string& field,
             const std::string& what);
  const std::string& file() const { return file_; }
  int line() const { return line_; }
  int column() const { return column_; }
  // The field and the message as given, without the place before them.
  const std::string& field() const { return field_; }
  const std::string& message() const { return message_; }

 private:
  std::string file_;
  int line_;
  int column_;
  std::string field_;
  std::string message_;
};

// Reads a TOML notebook, a regular file of at most 64 MB. Throws InputError.
Notebook read_notebook(const std::string& path);
// The same from the notebook's text, read elsewhere (standard input); `name`
// stands for the file in the messages.
Notebook read_notebook_text(const std::string& name, std::string text);

}  // namespace foucault::notebook
