// A label that opens a link through the desktop's standard opener: blue text,
// underlined in the link colour while the pointer is over it.
#pragma once

#include <QLabel>
#include <QUrl>

namespace ln {

class TNetLabel : public QLabel {
    Q_OBJECT
public:
    explicit TNetLabel(QWidget* parent = nullptr);

    // Shows text; a click opens url.
    void SetLink(const QString& text, const QUrl& url);
    QUrl Link() const { return url_; }

signals:
    // Emitted before the link is handed to the desktop.
    void LinkActivated(const QUrl& url);

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void ShowHovered(bool hovered);

    QUrl url_;
};

// "http://" + address, and "mailto:" + address: what the two labels open.
QUrl WebLink(const QString& address);
QUrl MailLink(const QString& address);

} // namespace ln
