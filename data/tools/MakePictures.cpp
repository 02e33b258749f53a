// Draws the program's pictures at build time: About.bmp (the About box),
// Cover.bmp (the splash, 400 x 300), Icon.ico (16, 32 and 48 pixels) and
// ln4300.png (128 pixels, the desktop menu's icon: desktops take PNG, not ICO).
//   ln-make-pictures <output folder>
#include "IconFile.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

const QColor kTeal(0, 128, 128);
const QColor kSegmentOn(60, 255, 90);
const QColor kSegmentOff(20, 60, 30);

// Segment masks a..g for the digits 0-9.
constexpr unsigned char kDigitSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66,
                                              0x6D, 0x7D, 0x07, 0x7F, 0x6F};

// One seven-segment digit in the box (x, y, w, h); a trailing point when dot.
void DrawDigit(QPainter& p, QRectF box, int digit, bool dot) {
    const qreal w = box.width(), h = box.height(), t = w * 0.18;
    const qreal x = box.x(), y = box.y(), mid = y + h / 2;
    const QRectF segments[7] = {
        {x + t, y, w - 2 * t, t},                     // a
        {x + w - t, y + t, t, h / 2 - 1.5 * t},       // b
        {x + w - t, mid + t / 2, t, h / 2 - 1.5 * t}, // c
        {x + t, y + h - t, w - 2 * t, t},             // d
        {x, mid + t / 2, t, h / 2 - 1.5 * t},         // e
        {x, y + t, t, h / 2 - 1.5 * t},               // f
        {x + t, mid - t / 2, w - 2 * t, t},           // g
    };
    for (int s = 0; s < 7; ++s) {
        const bool on = (kDigitSegments[digit] >> s) & 1;
        p.fillRect(segments[s], on ? kSegmentOn : kSegmentOff);
    }
    if (dot)
        p.fillRect(QRectF(x + w + t * 0.4, y + h - t, t, t), kSegmentOn);
}

// A reading such as "12.00" in seven-segment digits across box.
void DrawReading(QPainter& p, QRectF box, const char* reading) {
    int digits = 0;
    for (const char* c = reading; *c; ++c)
        digits += *c != '.';
    const qreal cell = box.width() / digits;
    qreal x = box.x();
    for (const char* c = reading; *c; ++c) {
        if (*c == '.')
            continue;
        DrawDigit(p, QRectF(x + cell * 0.12, box.y(), cell * 0.62, box.height()), *c - '0',
                  c[1] == '.');
        x += cell;
    }
}

void DrawKnob(QPainter& p, QPointF centre, qreal radius, qreal angleDegrees) {
    QRadialGradient shade(centre - QPointF(radius / 3, radius / 3), radius * 1.4);
    shade.setColorAt(0, QColor(235, 235, 235));
    shade.setColorAt(1, QColor(90, 90, 90));
    p.setPen(QPen(QColor(40, 40, 40), radius * 0.08));
    p.setBrush(shade);
    p.drawEllipse(centre, radius, radius);
    p.save();
    p.translate(centre);
    p.rotate(angleDegrees);
    p.setPen(QPen(QColor(200, 30, 30), radius * 0.16, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(0, -radius * 0.2), QPointF(0, -radius * 0.8));
    p.restore();
}

// The supply's front panel: two readouts, two knobs, the output terminals.
void DrawSupply(QPainter& p, QRectF body) {
    const qreal u = body.width() / 100.0;
    QLinearGradient metal(body.topLeft(), body.bottomLeft());
    metal.setColorAt(0, QColor(215, 218, 222));
    metal.setColorAt(1, QColor(150, 155, 162));
    p.setPen(QPen(QColor(60, 60, 60), u));
    p.setBrush(metal);
    p.drawRoundedRect(body, 4 * u, 4 * u);

    const QRectF window(body.x() + 6 * u, body.y() + 8 * u, 58 * u, body.height() - 16 * u);
    p.setBrush(QColor(12, 16, 14));
    p.drawRoundedRect(window, 2 * u, 2 * u);
    const qreal row = (window.height() - 9 * u) / 2;
    DrawReading(p, QRectF(window.x() + 4 * u, window.y() + 3 * u, 50 * u, row), "12.00");
    DrawReading(p, QRectF(window.x() + 4 * u, window.y() + 6 * u + row, 50 * u, row), "1.500");

    // Knobs in a column right of the readouts, output terminals at the right edge.
    const qreal knob = 7.5 * u;
    const qreal upper = body.y() + body.height() * 0.3;
    const qreal lower = body.y() + body.height() * 0.7;
    DrawKnob(p, QPointF(body.x() + 77 * u, upper), knob, 35);
    DrawKnob(p, QPointF(body.x() + 77 * u, lower), knob, -60);

    p.setPen(Qt::NoPen);
    const qreal post = 3 * u;
    p.setBrush(QColor(200, 30, 30));
    p.drawEllipse(QPointF(body.x() + 93 * u, upper), post, post);
    p.setBrush(QColor(25, 25, 25));
    p.drawEllipse(QPointF(body.x() + 93 * u, lower), post, post);
}

// A rising staircase, the shape of a voltage sweep.
void DrawStaircase(QPainter& p, QRectF area, int steps, const QColor& colour) {
    QPainterPath path(area.bottomLeft());
    const qreal w = area.width() / steps, h = area.height() / steps;
    for (int i = 0; i < steps; ++i) {
        path.lineTo(area.left() + i * w, area.bottom() - (i + 1) * h);
        path.lineTo(area.left() + (i + 1) * w, area.bottom() - (i + 1) * h);
    }
    p.setPen(QPen(colour, area.height() / 40.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

QImage Canvas(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

QImage DrawAbout() {
    QImage image = Canvas(146, 130);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient back(0, 0, 0, image.height());
    back.setColorAt(0, kTeal.lighter(170));
    back.setColorAt(1, kTeal);
    p.fillRect(image.rect(), back);
    DrawStaircase(p, QRectF(10, 70, 126, 50), 6, QColor(255, 255, 255, 160));
    DrawSupply(p, QRectF(8, 22, 130, 62));
    return image;
}

QImage DrawCover() {
    QImage image = Canvas(400, 300);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient back(0, 0, 400, 300);
    back.setColorAt(0, QColor(16, 40, 48));
    back.setColorAt(1, kTeal.darker(150));
    p.fillRect(image.rect(), back);
    DrawStaircase(p, QRectF(20, 170, 360, 110), 8, QColor(60, 255, 90, 90));
    DrawSupply(p, QRectF(30, 40, 200, 110));

    p.setPen(Qt::white);
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(34);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRectF(242, 50, 156, 50), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("LN4300"));
    QFont subtitle(QStringLiteral("DejaVu Sans"));
    subtitle.setPixelSize(13);
    p.setFont(subtitle);
    p.drawText(QRectF(242, 100, 150, 60), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               QStringLiteral("Programmable DC power supply control"));
    p.setPen(QColor(200, 230, 230));
    p.drawText(QRectF(20, 270, 360, 20), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("Starting..."));
    return image;
}

QImage DrawIcon(int side) {
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal u = side / 16.0;
    p.setPen(Qt::NoPen);
    p.setBrush(kTeal);
    p.drawRoundedRect(QRectF(0.5 * u, 0.5 * u, 15 * u, 15 * u), 3 * u, 3 * u);
    p.setBrush(QColor(12, 16, 14));
    p.drawRect(QRectF(2.5 * u, 3 * u, 11 * u, 6 * u));
    if (side >= 32)
        DrawReading(p, QRectF(3 * u, 3.8 * u, 10 * u, 4.4 * u), "30");
    else
        p.fillRect(QRectF(4 * u, 5.5 * u, 8 * u, 1 * u), kSegmentOn);
    DrawKnob(p, QPointF(5 * u, 12.3 * u), 2 * u, 30);
    DrawKnob(p, QPointF(11 * u, 12.3 * u), 2 * u, -40);
    return image;
}

bool Save(const QImage& image, const QString& path) {
    if (image.save(path, "BMP"))
        return true;
    std::fprintf(stderr, "ln-make-pictures: cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: ln-make-pictures <output folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!Save(DrawAbout(), folder.filePath(QStringLiteral("About.bmp"))) ||
        !Save(DrawCover(), folder.filePath(QStringLiteral("Cover.bmp"))))
        return 1;
    QFile icon(folder.filePath(QStringLiteral("Icon.ico")));
    if (!icon.open(QIODevice::WriteOnly) ||
        icon.write(ln::data::MakeIconFile({DrawIcon(16), DrawIcon(32), DrawIcon(48)})) < 0) {
        std::fprintf(stderr, "ln-make-pictures: cannot write %s\n", qPrintable(icon.fileName()));
        return 1;
    }
    const QString menuIcon = folder.filePath(QStringLiteral("ln4300.png"));
    if (!DrawIcon(128).save(menuIcon, "PNG")) {
        std::fprintf(stderr, "ln-make-pictures: cannot write %s\n", qPrintable(menuIcon));
        return 1;
    }
    return 0;
}
