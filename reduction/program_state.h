// Everything a run of the program keeps between its stages. The program flow
// owns one and hands it to every stage; a test makes a fresh one.
#pragma once

#include <string>

#include "console/console.h"
#include "console/input_line.h"
#include "reduction/zone_table.h"

namespace foucault {

struct ProgramState {
  MirrorSetup mirror;
  ZoneTable zones;
  ReductionResult result;
  float suggested_zones = 0;
  float y_scale_entry = 0;
  float y_scale = 0;
  float inverse_wavelength = 0;
  LayoutFlag layout_flag = LayoutFlag::normal;
  Block title_image;
  std::string light_checker_tile;
  int menu_choice = 0;
};

}  // namespace foucault
