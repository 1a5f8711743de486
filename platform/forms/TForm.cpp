#include "platform/forms/TForm.h"

#include "platform/forms/FormReader.h"
#include "platform/rtl/Exception.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QPalette>
#include <QVariant>
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace {

// Orders each parent's children by their TabOrder property, the way the
// description numbers them; widgets without one keep Qt's creation order.
// Returns the first child in that order that takes focus from the keyboard.
QWidget* ApplyTabOrder(QWidget& parent) {
    std::vector<std::pair<int, QWidget*>> ordered;
    for (QWidget* const child : parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QVariant order = child->property("TabOrder");
        if (order.isValid() && order.toInt() >= 0) {
            ordered.emplace_back(order.toInt(), child);
        }
        ApplyTabOrder(*child);
    }
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 1; i < ordered.size(); ++i) {
        QWidget::setTabOrder(ordered[i - 1].second, ordered[i].second);
    }
    for (const auto& [order, child] : ordered) {
        if ((child->focusPolicy() & Qt::TabFocus) != 0 && child->isEnabled()) {
            return child;
        }
    }
    return nullptr;
}

// Qt tells only the application object that the desktop's palette changed;
// a widget whose palette roles were all set by hand hears nothing.
class PaletteWatcher : public QObject {
public:
    PaletteWatcher(QObject& owner, std::function<void()> changed)
        : QObject(&owner), changed_(std::move(changed)) {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ApplicationPaletteChange &&
            watched == QCoreApplication::instance()) {
            changed_();
        }
        return false;
    }

private:
    std::function<void()> changed_;
};

} // namespace

TForm::TForm(QWidget* parent) : QWidget(parent, Qt::Window), font_(new TFont(this)) {
    connect(font_, &TFont::Changed, this, &TForm::ApplyAppearance);
    // clBtnFace and clWindowText follow the desktop's scheme.
    new PaletteWatcher(*this, [this] { ApplyAppearance(); });
    ApplyAppearance();
}

void TForm::SetLeft(int left) {
    designPosition_ = QPoint(left, positioned_ ? designPosition_.y() : y());
    positioned_ = true;
    move(designPosition_);
}

void TForm::SetTop(int top) {
    designPosition_ = QPoint(positioned_ ? designPosition_.x() : x(), top);
    positioned_ = true;
    move(designPosition_);
}

void TForm::SetWidth(int width) {
    designSize_.setWidth(width);
    ApplyDesignSize();
}

void TForm::SetHeight(int height) {
    designSize_.setHeight(height);
    ApplyDesignSize();
}

void TForm::SetColor(TColor color) {
    color_ = color;
    ApplyAppearance();
}

void TForm::LoadDescription(const QByteArray& json, const ClassRegistry& classes) {
    FormReader(*this, TForm::staticMetaObject, classes).Read(json);
    // Qt's focus chain is a ring that starts at the first widget made, and
    // setTabOrder leaves a ring that is already in order as it is; so the
    // first control by TabOrder is given the focus the window will start with.
    if (QWidget* const first = ApplyTabOrder(*this)) {
        first->setFocus(Qt::OtherFocusReason);
    }
}

void TForm::LoadDescriptionFrom(const QString& path, const ClassRegistry& classes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Exception(
            (QString::fromLatin1(metaObject()->className()) +
             QStringLiteral(": cannot read the description %1: %2").arg(path, file.errorString()))
                .toStdString());
    }
    LoadDescription(file.readAll(), classes);
}

bool TForm::event(QEvent* event) try {
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
        FitFrameOnce();
        break;
    default:
        break;
    }
    return handled;
} catch (...) {
    // Mostly Qt's paint of the window, which its sync runs from here: the
    // window may show half a picture, or none of what changed, until the
    // paint asked for here.
    repaint_.Failed();
    return true;
}

void TForm::ApplyDesignSize() {
    // Qt sizes the client area; the design gives the outer frame. Before the
    // window manager has framed the window the two are the same size.
    const QSize frame = frameGeometry().size() - size();
    const int width =
        designSize_.width() >= 0 ? designSize_.width() - frame.width() : this->width();
    const int height =
        designSize_.height() >= 0 ? designSize_.height() - frame.height() : this->height();
    resize(std::max(width, 0), std::max(height, 0));
}

void TForm::FitFrameOnce() {
    if (frameFitted_ || !isVisible()) {
        return;
    }
    const QSize frame = frameGeometry().size() - size();
    if (frame.isNull()) {
        return; // no frame, or not known yet
    }
    frameFitted_ = true;
    ApplyDesignSize();
    // Most window managers keep the frame where it was asked for; some put
    // the client there instead, pushing the frame up and left of the design.
    if (positioned_ && pos() != designPosition_) {
        move(designPosition_);
    }
}

void TForm::ApplyAppearance() {
    setFont(font_->ToQFont());
    QPalette colors = palette();
    colors.setColor(QPalette::Window, ToQColor(color_));
    colors.setColor(QPalette::WindowText, ToQColor(font_->Color()));
    setPalette(colors);
}
