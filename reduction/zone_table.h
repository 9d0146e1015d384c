// The mirror data, the table of zonal values and the results of a reduction.
// Every number is held in single precision.
#pragma once

#include <array>
#include <cassert>

namespace foucault {

struct MirrorSetup {
  float diameter_mm = 0;      // D, 50 to 1000
  float focal_length_mm = 0;  // F, D to 100 D
  float radius_mm = 0;        // R = 2F, set by the reduction
  float conic = 0;            // b
  float zone_count = 0;       // Z, a whole number from 2 to 10
};

// Column numbers of the zone table, named after the results header.
enum ZoneColumn : int {
  kRadExt = 1,         // RAD.EXT.   outer radius
  kRadMed = 2,         // RAD.MED.   mean radius
  kLargZone = 3,       // LARG.ZONE  width
  kDrt0 = 4,           // DRT(0)     theoretical reading from the paraxial centre
  kDrt1 = 5,           // DRT(1)     theoretical reading from that of zone 1
  kDro1 = 6,           // DRO(1)     observed reading, as typed
  kErrObs = 7,         // ERR.OBS.
  kCorr = 8,           // CORR.      never written: the correction lives in ReductionResult
  kErrCorr = 9,        // ERR.CORR.
  kKn = 10,            // < KN >
  kPente = 11,         // PENTE
  kDh = 12,            // < DH >
  kCumulativeDh = 13,  // surface height at the zone's outer edge
  kGraphOrdinate = 14  // cumulative DH + 80, world y in the graph
};

inline constexpr int kMaxZones = 20;
inline constexpr int kZoneColumns = 14;

// Zones 1..20, columns 1..14, all 0 at start.
class ZoneTable {
 public:
  float& at(int zone, int column) {
    assert(zone >= 1 && zone <= kMaxZones && column >= 1 && column <= kZoneColumns);
    return cells_[zone - 1][column - 1];
  }
  float at(int zone, int column) const {
    assert(zone >= 1 && zone <= kMaxZones && column >= 1 && column <= kZoneColumns);
    return cells_[zone - 1][column - 1];
  }

 private:
  std::array<std::array<float, kZoneColumns>, kMaxZones> cells_{};
};

struct ReductionResult {
  float x_scale = 0;
  float weighted_error_sum = 0;  // S1
  float weight_sum = 0;          // S2
  float corr = 0;
  float height_sum = 0;
  float ordinate_max = 0;
  float ordinate_min = 0;
  float lambda_fraction = 0;  // N
  float rounding_step = 0;
};

}  // namespace foucault
