#include "about/NetLabel.h"

#include <QDesktopServices>
#include <QMouseEvent>

namespace ln {

TNetLabel::TNetLabel(QWidget* parent) : QLabel(parent) {
    setCursor(Qt::PointingHandCursor);
    ShowHovered(false);
}

void TNetLabel::SetLink(const QString& text, const QUrl& url) {
    setText(text);
    url_ = url;
    setToolTip(url.toString());
}

void TNetLabel::ShowHovered(bool hovered) {
    QFont shown = font();
    shown.setUnderline(hovered);
    setFont(shown);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText,
                     hovered ? palette().color(QPalette::Link) : QColor(Qt::blue));
    setPalette(colours);
}

void TNetLabel::enterEvent(QEvent* event) {
    ShowHovered(true);
    QLabel::enterEvent(event);
}

void TNetLabel::leaveEvent(QEvent* event) {
    ShowHovered(false);
    QLabel::leaveEvent(event);
}

void TNetLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !rect().contains(event->pos()) || !url_.isValid())
        return;
    emit LinkActivated(url_);
    QDesktopServices::openUrl(url_);
}

QUrl WebLink(const QString& address) {
    return QUrl(QStringLiteral("http://") + address);
}

QUrl MailLink(const QString& address) {
    return QUrl(QStringLiteral("mailto:") + address);
}

} // namespace ln
