#include "platform/charts/density/SeriesSummaries.h"

void SeriesSummaries::Update(const YView& y, const ColorView& colors) {
    // Rebuilt after anything but appends, else extended by the appended
    // points (the storage may have moved since).
    if (stale_) {
        pyramid_.Build(y, colors);
    } else if (!Current(y)) {
        pyramid_.Append(y, colors);
    }
    stale_ = false;
    y_ = y.Address();
}
