#include "ui/Unit1.h"

#include "ui/StandardClasses.h"
#include "valuefile/ReadValueFile.h"

#include <QApplication>
#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

// The busy cursor for as long as it lives, however the click ends: a long
// load pumps no events, so the cursor is its only sign of life.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
    BusyCursor(BusyCursor&&) = delete;
    BusyCursor& operator=(BusyCursor&&) = delete;
};

} // namespace

TForm1::TForm1(QWidget* parent) : TForm(parent) {
    LoadDescriptionFrom(QStringLiteral(":/ui/Unit1.json"), StandardClasses());
}

TForm1::TForm1(const QByteArray& description, QWidget* parent) : TForm(parent) {
    LoadDescription(description, StandardClasses());
}

void TForm1::Button1Click(QObject* /*Sender*/) {
    const BusyCursor busy;
    // Read the whole file before touching the chart, so that a bad record
    // leaves the previous picture standing.
    std::vector<std::int32_t> list = ReadValueFile();

    // By position, not by name: the first series is the one that shows the file.
    TLineSeries* const series = Chart1->Series(0);
    // The points (i, list[i]) in the load colour: the series takes the list's
    // memory as its values instead of copying it, and whatever it needs
    // besides is allocated while the old points still stand, so that running
    // out of memory leaves the chart as it was.
    series->ReplaceWithValues(std::move(list), LoadedPointColor);
}
