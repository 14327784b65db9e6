// skingen: draws Ostrel's skin bitmaps, icons and cursor.
//
//   skingen --out DIR      write DIR/{bitmaps,icons,cursors}/<id>.png and
//                          DIR/ostrel_skin.qrc; fails on any wrong size
//   skingen --check        draw and check everything, write nothing
//   skingen --sheet FILE   all pictures on one labelled review sheet
//   skingen --mock FILE    the main window composed from the bitmaps
//   skingen --desktop-icons DIR   the program icon as a hicolor theme tree
#include "Catalogue.h"
#include "Checks.h"
#include "DesktopIcons.h"
#include "Review.h"
#include "SkinArt.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>
#include <QTextStream>
#include <cstdio>
#include <cstdlib>

namespace {

// Writes only when the bytes differ, so an unchanged picture keeps its
// time stamp.
bool WriteIfChanged(const QString& path, const QByteArray& bytes)
{
    QFile old(path);
    if (old.open(QIODevice::ReadOnly) && old.readAll() == bytes)
        return true;
    QSaveFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
}

QByteArray Png(const QImage& img)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

QByteArray Qrc()
{
    QByteArray out = "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n";
    for (const char* folder : {"bitmaps", "icons", "cursors"}) {
        out += QByteArray("  <qresource prefix=\"/") + folder + "\">\n";
        for (const AssetSpec& s : Catalogue()) {
            const QString rel = s.relativePath();
            if (!rel.startsWith(QLatin1String(folder) + QLatin1Char('/')))
                continue;
            out +=
                "    <file alias=\"" + rel.section(QLatin1Char('/'), 1).toUtf8() + "\">" + rel.toUtf8() + "</file>\n";
        }
        out += "  </qresource>\n";
    }
    out += "</RCC>\n";
    return out;
}

// The offscreen platform complains about a missing runtime directory, which
// a build tool that only draws into images never needs.
void QuietHandler(QtMsgType type, const QMessageLogContext&, const QString& msg)
{
    if (msg.startsWith(QLatin1String("QStandardPaths:")))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(msg));
    if (type == QtFatalMsg)
        std::abort();
}

int Fail(const QString& message)
{
    std::fprintf(stderr, "skingen: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(QuietHandler);
    QGuiApplication app(argc, argv);
    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Draws Ostrel's skin bitmaps, icons and cursor."));
    cli.addHelpOption();
    const QCommandLineOption outOpt(QStringLiteral("out"), QStringLiteral("Write the pictures and the .qrc here."),
                                    QStringLiteral("dir"));
    const QCommandLineOption checkOpt(QStringLiteral("check"), QStringLiteral("Draw and check, write nothing."));
    const QCommandLineOption sheetOpt(QStringLiteral("sheet"), QStringLiteral("Write a contact sheet."),
                                      QStringLiteral("png"));
    const QCommandLineOption mockOpt(QStringLiteral("mock"), QStringLiteral("Write a main window mock-up."),
                                     QStringLiteral("png"));
    const QCommandLineOption iconsOpt(QStringLiteral("desktop-icons"),
                                      QStringLiteral("Write the program icon as a hicolor theme tree here."),
                                      QStringLiteral("dir"));
    cli.addOptions({outOpt, checkOpt, sheetOpt, mockOpt, iconsOpt});
    cli.process(app);
    if (cli.isSet(iconsOpt)) {
        QString error;
        return WriteDesktopIcons(cli.value(iconsOpt), &error) ? 0 : Fail(error);
    }
    if (!cli.isSet(outOpt) && !cli.isSet(checkOpt) && !cli.isSet(sheetOpt) && !cli.isSet(mockOpt))
        cli.showHelp(2);

    SkinArt art;
    std::vector<std::pair<const AssetSpec*, QImage>> pictures;
    int problems = 0;
    for (const AssetSpec& asset : Catalogue()) {
        QImage img = art.Render(asset);
        for (const QString& p : CheckPicture(asset, img)) {
            std::fprintf(stderr, "skingen: %s (%s): %s\n", qPrintable(asset.relativePath()), asset.description,
                         qPrintable(p));
            ++problems;
        }
        pictures.emplace_back(&asset, std::move(img));
    }
    if (problems)
        return Fail(QStringLiteral("%1 problem(s); nothing written").arg(problems));

    if (cli.isSet(outOpt)) {
        const QDir dir(cli.value(outOpt));
        for (const char* sub : {"bitmaps", "icons", "cursors"})
            if (!dir.mkpath(QString::fromLatin1(sub)))
                return Fail(QStringLiteral("cannot create %1").arg(dir.filePath(QString::fromLatin1(sub))));
        for (const auto& [asset, img] : pictures)
            if (!WriteIfChanged(dir.filePath(asset->relativePath()), Png(img)))
                return Fail(QStringLiteral("cannot write %1").arg(dir.filePath(asset->relativePath())));
        // The .qrc is rewritten every run: it is the build's mark that this
        // run completed.
        QSaveFile qrc(dir.filePath(QStringLiteral("ostrel_skin.qrc")));
        const QByteArray text = Qrc();
        if (!qrc.open(QIODevice::WriteOnly) || qrc.write(text) != text.size() || !qrc.commit())
            return Fail(QStringLiteral("cannot write the .qrc"));
    }
    if (cli.isSet(sheetOpt) && !ContactSheet(art).save(cli.value(sheetOpt)))
        return Fail(QStringLiteral("cannot write %1").arg(cli.value(sheetOpt)));
    if (cli.isSet(mockOpt) && !MainWindowMock(art).save(cli.value(mockOpt)))
        return Fail(QStringLiteral("cannot write %1").arg(cli.value(mockOpt)));
    return 0;
}
