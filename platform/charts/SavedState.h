#pragma once

#include <QPainter>

// The painter's state saved for a scope and given back at its end, however
// it ends: a paint that runs out of memory leaves by an exception, and a
// state left saved would stay with a painter that Qt shares between widgets.
class SavedState {
public:
    explicit SavedState(QPainter& painter) : painter_(painter) { painter_.save(); }
    ~SavedState() { painter_.restore(); }
    SavedState(const SavedState&) = delete;
    SavedState& operator=(const SavedState&) = delete;
    SavedState(SavedState&&) = delete;
    SavedState& operator=(SavedState&&) = delete;

private:
    QPainter& painter_;
};
