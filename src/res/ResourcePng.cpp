#include "res/ResourcePng.h"

#include <QImageReader>

QImage ReadResourcePng(const QString& path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}
