#include "layout/baseline.h"

namespace gorvath_kelvo::layout {

std::vector<Unmet> unmet_conditions(const Baseline& baseline) {
  std::vector<Unmet> unmet;
  if (baseline.mirrored) unmet.push_back(Unmet::Mirroring);
  if (baseline.displays < 2) unmet.push_back(Unmet::OneDisplay);
  if (!baseline.separate_spaces) unmet.push_back(Unmet::SeparateSpacesOff);
  return unmet;
}

}  // namespace gorvath_kelvo::layout
