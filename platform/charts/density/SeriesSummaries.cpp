#include "platform/charts/density/SeriesSummaries.h"

#include <new>
#include <stdexcept>

void SeriesSummaries::Update(const YView& y, const ColorView& colors) noexcept {
    if (failed_ && y_ == y.Address() && size_ == y.size()) {
        return;
    }
    // Rebuilt after anything but appends, else extended by the appended
    // points (the storage may have moved since).
    try {
        if (stale_) {
            pyramid_.Build(y, colors);
        } else if (!Current(y)) {
            pyramid_.Append(y, colors);
        }
    } catch (const std::bad_alloc&) {
        Failed(y);
        return;
    } catch (const std::length_error&) {
        Failed(y);
        return;
    }
    stale_ = false;
    y_ = y.Address();
}

void SeriesSummaries::Failed(const YView& y) {
    // Drawing does without: it reads the points themselves, the same
    // picture, only slower.
    Clear();
    failed_ = true;
    y_ = y.Address();
    size_ = y.size();
}
