#pragma once

class TChart;
class TLineSeries;

// What a series tells the chart that holds it, so that the series needs
// nothing of the chart but this. A load appends millions of points and
// reports a change for each; the flag keeps all but the first of them, up to
// the next paint, to an inline test.
class SeriesOwner {
public:
    SeriesOwner(const SeriesOwner&) = delete;
    SeriesOwner& operator=(const SeriesOwner&) = delete;

    /// A series' points or settings changed: the owner repaints later.
    void SeriesChanged() {
        if (!changePending_) {
            changePending_ = true;
            ChangePending();
        }
    }
    /// A series lost all its points. Never throws, like ChangePending: the
    /// series has changed by the time it hears of it, and a load that has
    /// put its points in place has succeeded whatever the repaint meets.
    virtual void SeriesCleared() = 0;
    /// A series is being destroyed and must not be reached any more.
    virtual void SeriesDestroyed(const TLineSeries* series) = 0;
    /// The chart the series belong to.
    virtual TChart& OwnerChart() = 0;

protected:
    SeriesOwner() = default;
    ~SeriesOwner() = default;

    /// The first change since the last ChangesSeen().
    virtual void ChangePending() = 0;
    /// The owner has shown every change so far (it painted).
    void ChangesSeen() { changePending_ = false; }

private:
    bool changePending_ = false;
};
