#include "platform/charts/density/SeriesSummaries.h"

void SeriesSummaries::Update(const YView& y, const ColorView& colors, bool minMax) {
    // Rebuilt after anything but appends, else extended by the appended
    // points (the storage may have moved since).
    if (steps_.Stale) {
        stepPyramid_.Build(y);
    } else if (!steps_.Current(y, stepPyramid_.Size())) {
        stepPyramid_.Append(y);
    }
    steps_ = {false, y.Address()};
    if (!minMax) {
        return;
    }
    if (minMax_.Stale) {
        minMaxPyramid_.Build(y, colors);
    } else if (!minMax_.Current(y, minMaxPyramid_.Size())) {
        minMaxPyramid_.Append(y, colors);
    }
    minMax_ = {false, y.Address()};
}
