#include "DesktopIcons.h"

#include "Drawings.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>

namespace {

constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};
constexpr int kSvgSize = 256;

bool Save(const QString& path, const QByteArray& bytes)
{
    QSaveFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
}

} // namespace

bool WriteDesktopIcons(const QString& dir, QString* error)
{
    const QDir root(dir + QStringLiteral("/hicolor"));
    for (int size : kSizes) {
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!root.mkpath(folder) || !Drawings::ProgramIcon(size).save(&buffer, "PNG")
            || !Save(root.filePath(folder + QStringLiteral("/ostrel.png")), png)) {
            *error = QStringLiteral("cannot write %1").arg(root.filePath(folder));
            return false;
        }
    }
    QByteArray svg;
    {
        QBuffer buffer(&svg);
        buffer.open(QIODevice::WriteOnly);
        QSvgGenerator generator;
        generator.setOutputDevice(&buffer);
        generator.setSize(QSize(kSvgSize, kSvgSize));
        generator.setViewBox(QRect(0, 0, kSvgSize, kSvgSize));
        generator.setTitle(QStringLiteral("Ostrel"));
        QPainter p(&generator);
        Drawings::PaintProgramIcon(p, kSvgSize);
    }
    if (!root.mkpath(QStringLiteral("scalable/apps"))
        || !Save(root.filePath(QStringLiteral("scalable/apps/ostrel.svg")), svg)) {
        *error = QStringLiteral("cannot write the scalable icon");
        return false;
    }
    return true;
}
