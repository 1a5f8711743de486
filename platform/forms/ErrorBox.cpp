#include "platform/forms/ErrorBox.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMargins>
#include <QPainter>
#include <QRect>
#include <QScreen>
#include <QShowEvent>
#include <QTextLine>
#include <QTextOption>
#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// About the longest line that still reads comfortably.
constexpr int readableCharacters = 80;

// A line feed ends a line, as in any label; QTextLayout wants it spelled as
// the Unicode line separator. The length stays, so indices match text().
QString LayoutText(const QString& text) {
    QString shown = text;
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return shown;
}

// The frame a window manager put round `window`, or nothing while Qt cannot
// tell it: Qt reports for a moment a frame smaller than the window while the
// manager takes the window in.
std::optional<QMargins> KnownFrame(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                           frame.right() - client.right(), frame.bottom() - client.bottom());
    if (margins.left() < 0 || margins.top() < 0 || margins.right() < 0 || margins.bottom() < 0) {
        return std::nullopt;
    }
    return margins;
}

} // namespace

WrappingLabel::WrappingLabel(const QString& text, QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setText(text);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred, QSizePolicy::Label);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

qreal WrappingLabel::LayOut(QTextLayout& layout, qreal width) const {
    layout.clearLayout();
    layout.setText(LayoutText(text()));
    layout.setFont(font());
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(layoutDirection());
    layout.setTextOption(option);
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        if (width >= 0) {
            line.setLineWidth(width);
        } else {
            line.setNumColumns(static_cast<int>(layout.text().size()));
        }
        line.setLeadingIncluded(true);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return std::max(height, static_cast<qreal>(fontMetrics().height()));
}

int WrappingLabel::NaturalWidth() const {
    if (naturalWidth_ < 0) {
        QTextLayout layout;
        LayOut(layout, -1);
        qreal widest = 0;
        for (int i = 0; i < layout.lineCount(); ++i) {
            widest = std::max(widest, layout.lineAt(i).naturalTextWidth());
        }
        naturalWidth_ = static_cast<int>(std::ceil(widest));
    }
    return naturalWidth_;
}

QSize WrappingLabel::sizeHint() const {
    // A comfortable line, and no more than half the screen, so that the
    // box around the label always finds room for it.
    int width = std::min(NaturalWidth(), readableCharacters * fontMetrics().averageCharWidth());
    if (const QScreen* const shownOn = screen()) {
        width = std::min(width, std::max(1, shownOn->availableGeometry().width() / 2));
    }
    const QMargins margins = contentsMargins();
    width += margins.left() + margins.right();
    return {width, heightForWidth(width)};
}

QSize WrappingLabel::minimumSizeHint() const {
    return sizeHint();
}

int WrappingLabel::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    QTextLayout layout;
    const qreal lines = LayOut(layout, std::max(1, width - margins.left() - margins.right()));
    return static_cast<int>(std::ceil(lines)) + margins.top() + margins.bottom();
}

const QTextLayout& WrappingLabel::Layout() const {
    const int width = std::max(1, contentsRect().width());
    if (width != laidOutWidth_ || layout_.text() != LayoutText(text())) {
        LayOut(layout_, width);
        laidOutWidth_ = width;
    }
    return layout_;
}

void WrappingLabel::paintEvent(QPaintEvent* /*event*/) try {
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    Layout().draw(&painter, contentsRect().topLeft());
} catch (...) {
    // The box that tells of a failure has nobody to tell of its own: the
    // text is painted again a little later.
    repaint_.Failed();
}

void WrappingLabel::changeEvent(QEvent* event) try {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange ||
        event->type() == QEvent::LayoutDirectionChange) {
        laidOutWidth_ = -1;
        naturalWidth_ = -1;
        updateGeometry();
    }
    QLabel::changeEvent(event);
} catch (...) {
    // The layout made for the old font stands.
}

ErrorBox::ErrorBox(const QString& caption, const QString& text, QWidget* parent)
    : QMessageBox(QMessageBox::Critical, caption, QString(), QMessageBox::Ok, parent) {
    // A record holding "<b>" must show as those three characters.
    setTextFormat(Qt::PlainText);
    setText(text);
    // The box's own label stays, hidden, as the keeper of text(); should a
    // later Qt lay the box out otherwise, that label shows the text instead.
    auto* const own = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    auto* const grid = qobject_cast<QGridLayout*>(layout());
    const int index = grid != nullptr && own != nullptr ? grid->indexOf(own) : -1;
    if (index < 0) {
        return;
    }
    int row = 0;
    int column = 0;
    int rowSpan = 0;
    int columnSpan = 0;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    label_ = new WrappingLabel(text, this);
    own->hide();
    grid->addWidget(label_, row, column, rowSpan, columnSpan);
}

void ErrorBox::showEvent(QShowEvent* event) try {
    // The base sizes the box for its own label and centres it; the size is
    // then made right for the label that shows the text.
    QMessageBox::showEvent(event);
    FitToText();
} catch (...) {
    // Shown at the size the base gave it.
}

bool ErrorBox::event(QEvent* event) try {
    // The base sizes the box anew on every layout request; the last word on
    // the size is the text's. A window manager frames the box in its own
    // time, often after the box was first placed without a frame; once the
    // frame is known, the box is placed again with it.
    const bool handled = QMessageBox::event(event);
    if (isVisible() && (event->type() == QEvent::LayoutRequest || WindowFrame() != fittedFrame_)) {
        FitToText();
    }
    return handled;
} catch (...) {
    // Mostly Qt's paint of the box, run from here: painted again later.
    repaint_.Failed();
    return true;
}

QMargins ErrorBox::WindowFrame() const {
    const std::optional<QMargins> own = KnownFrame(*this);
    if (own && !own->isNull()) {
        return *own;
    }
    // Until the window manager has framed the box, the frame it gave the
    // box's window stands in for the box's own.
    const QWidget* const owner = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    if (owner != nullptr && owner->isVisible()) {
        if (const std::optional<QMargins> owners = KnownFrame(*owner)) {
            return *owners;
        }
    }
    return own.value_or(QMargins());
}

void ErrorBox::changeEvent(QEvent* event) try {
    QMessageBox::changeEvent(event);
    if (isVisible()) {
        FitToText();
    }
} catch (...) {
    // The size stays as it was.
}

void ErrorBox::FitToText() {
    const QScreen* const screen = this->screen();
    if (label_ == nullptr || layout() == nullptr || screen == nullptr) {
        return;
    }
    const QRect available = screen->availableGeometry();
    // A frame, where a window manager draws one, counts too.
    const QMargins margins = WindowFrame();
    fittedFrame_ = margins;
    const QSize frame(margins.left() + margins.right(), margins.top() + margins.bottom());
    const int widest = std::max(1, available.width() - frame.width());
    const int highest = std::max(1, available.height() - frame.height());

    layout()->activate();
    int width = std::min(layout()->totalSizeHint().width(), widest);
    const int caption = fontMetrics().horizontalAdvance(windowTitle()) + 50;
    width = std::max(width, std::min(caption, widest));
    int height = layout()->totalHeightForWidth(width);
    if (height > highest) {
        // On a small screen the whole width goes to the text before the box
        // grows taller than the screen.
        width = widest;
        height = layout()->totalHeightForWidth(width);
    }

    // Centred over the window it belongs to, else on the screen, and kept
    // inside the screen.
    QRect placed(QPoint(0, 0), QSize(width, height) + frame);
    const QWidget* const owner = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    placed.moveCenter(owner != nullptr && owner->isVisible() ? owner->frameGeometry().center()
                                                             : available.center());
    placed.moveLeft(std::clamp(placed.left(), available.left(),
                               std::max(available.left(), available.right() + 1 - placed.width())));
    placed.moveTop(std::clamp(placed.top(), available.top(),
                              std::max(available.top(), available.bottom() + 1 - placed.height())));
    setFixedSize(width, height);
    // Placed by its client area: where the manager has not framed the box
    // yet, Qt cannot say where a frame's corner would put it.
    setGeometry(
        QRect(placed.topLeft() + QPoint(margins.left(), margins.top()), QSize(width, height)));
}
