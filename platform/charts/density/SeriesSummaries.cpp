#include "platform/charts/density/SeriesSummaries.h"

#include <new>

void SeriesSummaries::Update(const YView& y, const ColorView& colors) {
    // Rebuilt after anything but appends, else extended by the appended
    // points (the storage may have moved since).
    try {
        if (stale_) {
            pyramid_.Build(y, colors);
        } else if (!Current(y)) {
            pyramid_.Append(y, colors);
        }
    } catch (const std::bad_alloc&) {
        // Drawing does without: it reads the points themselves, the same
        // picture, only slower. The next update tries again.
        Clear();
        return;
    }
    stale_ = false;
    y_ = y.Address();
}
