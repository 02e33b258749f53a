// Writes a Windows icon file from square images, each stored as a 32-bit
// bitmap with alpha and an AND mask, the form every icon reader accepts.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

namespace ln::data {

QByteArray MakeIconFile(const QList<QImage>& images);

} // namespace ln::data
