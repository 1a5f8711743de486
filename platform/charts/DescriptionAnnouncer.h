#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QWidget;

// Tells a screen reader that a widget's accessible description changed, so
// that the change is heard without moving the focus. Changes come in bursts
// (a load clears and appends millions of points, a zoom animates), so
// requests are gathered until the event loop runs again, and the event is
// sent only when the description then differs from the one last told.
class DescriptionAnnouncer : public QObject {
    Q_OBJECT

public:
    /// Announces for `widget`, which owns the announcer. `settled` says
    /// whether the widget's picture is at rest; while it is not (an
    /// animation or a drag still running), a request waits for the next.
    DescriptionAnnouncer(QWidget* widget, std::function<bool()> settled);

    /// The description may have changed: looked at once the event loop runs.
    /// Never throws; without the memory to post the request it is dropped.
    void Request() noexcept;

private:
    void Announce();

    QWidget* const widget_;
    const std::function<bool()> settled_;
    bool queued_ = false;
    QString told_; // the description the last event announced
};
