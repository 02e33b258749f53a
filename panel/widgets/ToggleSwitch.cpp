#include "panel/widgets/ToggleSwitch.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace ln {

ToggleSwitch::ToggleSwitch(QWidget* parent)
    : QWidget(parent), onLabel_(new QLabel(this)), offLabel_(new QLabel(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QLabel* label : {onLabel_, offLabel_}) {
        label->setWordWrap(true);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Room for two lines whether or not a caption wraps, so the levers of
        // switches side by side have the same length and line up.
        label->setMinimumHeight(2 * label->fontMetrics().lineSpacing());
    }
    // Each caption hugs the lever end it names.
    onLabel_->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    offLabel_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    layout->addWidget(onLabel_);
    layout->addStretch(1);
    layout->addWidget(offLabel_);
    UpdateLabelColours();
}

QSize ToggleSwitch::minimumSizeHint() const {
    // Both captions and a lever that still reads as one: squeezed below this the
    // lever would shrink to a dot between its captions. As wide as the longest
    // word of either caption, so that a translation's long word ("Gerätesteuerung")
    // keeps its font; only a window squeezed below its minimum shrinks it.
    return {std::max(kMinimumWidth, WidestCaptionWord() + kCaptionMargin),
            onLabel_->minimumHeight() + offLabel_->minimumHeight() + kMinimumLeverHeight + 6};
}

int ToggleSwitch::WidestCaptionWord() const {
    QFont bold = font();
    bold.setBold(true); // a lit caption is bold, so measure the wider face
    const QFontMetrics metrics(bold);
    int widest = 0;
    for (const QLabel* label : {onLabel_, offLabel_})
        for (const QString& word : label->text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
            widest = std::max(widest, metrics.horizontalAdvance(word));
    return widest;
}

void ToggleSwitch::setOn(bool on) {
    if (on_ == on)
        return;
    on_ = on;
    UpdateLabelColours();
    update();
}

void ToggleSwitch::setLabels(const QString& onText, const QString& offText) {
    onLabel_->setText(onText);
    offLabel_->setText(offText);
}

bool ToggleSwitch::event(QEvent* event) {
    // A caption's text changed (a translation sets it on the label directly): the
    // switch may need another width.
    if (event->type() == QEvent::LayoutRequest) {
        FitLabelFonts();
        updateGeometry();
    }
    return QWidget::event(event);
}

void ToggleSwitch::resizeEvent(QResizeEvent* event) {
    FitLabelFonts();
    QWidget::resizeEvent(event);
}

// Captions wrap between words, but one long word ("Gerätesteuerung") cannot
// wrap: such a caption gets a smaller font instead of being cut off.
void ToggleSwitch::FitLabelFonts() {
    QFont bold = font();
    bold.setBold(true); // a lit caption is bold, so measure the wider face
    const QFontMetrics metrics(bold);
    const int basePixels = QFontInfo(font()).pixelSize();
    const int room = width() - kCaptionMargin;
    bool changed = false;
    QLabel* labels[] = {onLabel_, offLabel_};
    for (int i = 0; i < 2; ++i) {
        int widest = 0;
        for (const QString& word : labels[i]->text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
            widest = std::max(widest, metrics.horizontalAdvance(word));
        int pixels = 0; // the normal size
        if (widest > room && room > 0)
            pixels = std::max(8, basePixels * room / widest);
        if (pixels != fittedPixels_[i]) {
            fittedPixels_[i] = pixels;
            changed = true;
        }
    }
    if (changed)
        UpdateLabelColours();
}

void ToggleSwitch::UpdateLabelColours() {
    const QString lit = QStringLiteral("color: rgb(0,150,0); font-weight: bold;");
    auto style = [&lit](bool isLit, int pixels) {
        QString sheet = isLit ? lit : QString();
        if (pixels > 0)
            sheet += QStringLiteral("font-size: %1px;").arg(pixels);
        return sheet;
    };
    onLabel_->setStyleSheet(style(on_, fittedPixels_[0]));
    offLabel_->setStyleSheet(style(!on_, fittedPixels_[1]));
}

void ToggleSwitch::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        leftPressedInside_ = true;
    event->accept();
}

void ToggleSwitch::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (!isEnabled())
        return;
    if (event->button() == Qt::LeftButton) {
        if (leftPressedInside_ && rect().contains(event->pos()))
            setOn(!on_);
        leftPressedInside_ = false;
    }
    emit released(event->button());
}

QRectF ToggleSwitch::LeverSlot() const {
    const qreal top = onLabel_->geometry().bottom() + 3;
    const qreal bottom = offLabel_->geometry().top() - 3;
    const qreal height = qMax<qreal>(bottom - top, 12);
    const qreal width = qMin<qreal>(height * 0.55, 24);
    return {width > 0 ? rect().center().x() - width / 2 : 0, top, width, height};
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF slot = LeverSlot();
    p.setPen(QPen(QColor(70, 70, 70), 1));
    p.setBrush(isEnabled() ? QColor(40, 40, 40) : QColor(120, 120, 120));
    p.drawRoundedRect(slot, 4, 4);

    const qreal leverH = slot.height() * 0.5;
    const QRectF lever(slot.left() + 2, on_ ? slot.top() + 2 : slot.bottom() - 2 - leverH,
                       slot.width() - 4, leverH);
    QLinearGradient shine(lever.topLeft(), lever.topRight());
    shine.setColorAt(0, QColor(240, 240, 240));
    shine.setColorAt(1, QColor(150, 150, 150));
    p.setBrush(shine);
    p.drawRoundedRect(lever, 3, 3);
}

} // namespace ln
