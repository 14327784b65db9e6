// manualpdf: renders the user manual (Markdown) to a PDF with Qt's own text
// layout, so the build needs no document tool beyond Qt.
//   manualpdf IN.md OUT.pdf [TITLE] [--images DIR] [--require-images]
// The manual's pictures are the screenshots the end-to-end checks take: an
// image is named by its file name and looked up in DIR, trimmed of the empty
// screen around the windows and fitted to the page. Without --require-images
// a picture not (yet) taken becomes a line of text; with it, the run fails
// and names every missing one, so the manual cannot show what the checks no
// longer see.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QTextStream>
#include <QTextTable>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Tables from Markdown come without lines and padding; a manual reads better
// with both.
void StyleTables(QTextDocument& doc)
{
    for (QTextFrame* frame : doc.rootFrame()->childFrames()) {
        auto* table = qobject_cast<QTextTable*>(frame);
        if (!table)
            continue;
        QTextTableFormat format = table->format();
        format.setBorder(0.5);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        format.setBorderBrush(QColor(0x80, 0x80, 0x80));
        format.setBorderCollapse(true);
        format.setCellPadding(4);
        format.setCellSpacing(0);
        format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        table->setFormat(format);
    }
}

// The part of a screenshot that is not empty screen (the colour of its
// corner), with a small margin.
QImage Trim(const QImage& shot)
{
    const QImage img = shot.convertToFormat(QImage::Format_RGB32);
    const QRgb empty = img.pixel(0, 0);
    QRect used;
    for (int y = 0; y < img.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (row[x] != empty)
                used |= QRect(x, y, 1, 1);
    }
    if (used.isEmpty())
        return img;
    return img.copy(used.adjusted(-8, -8, 8, 8).intersected(img.rect()));
}

// Loads every image the document names from the folder, sized to fit
// maxWidth (document units); returns the names not found there, each put
// into the text in place of its picture.
QStringList PlaceImages(QTextDocument& doc, const QString& folder, qreal maxWidth)
{
    struct Found {
        int position, length;
        QTextImageFormat format;
    };
    std::vector<Found> images;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().isImageFormat())
                images.push_back({fragment.position(), fragment.length(), fragment.charFormat().toImageFormat()});
        }
    QStringList missing;
    // From the end, so that replacing one keeps the positions of the others.
    for (auto it = images.rbegin(); it != images.rend(); ++it) {
        const QString name = it->format.name();
        QImage image;
        if (!folder.isEmpty())
            image.load(QDir(folder).filePath(QFileInfo(name).fileName()));
        QTextCursor cursor(&doc);
        cursor.setPosition(it->position);
        cursor.setPosition(it->position + it->length, QTextCursor::KeepAnchor);
        if (image.isNull()) {
            missing.prepend(name);
            QTextCharFormat note;
            note.setFontItalic(true);
            cursor.insertText(QStringLiteral("[Screenshot %1, made by the end-to-end checks]").arg(name), note);
            continue;
        }
        image = Trim(image);
        doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
        QTextImageFormat format = it->format;
        const qreal width = std::min<qreal>(image.width(), maxWidth);
        format.setWidth(width);
        format.setHeight(image.height() * width / image.width());
        cursor.setCharFormat(format);
    }
    return missing;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments();
    QString imageFolder;
    bool bRequireImages = false;
    for (int i = 1; i < args.size();) {
        if (args.at(i) == QStringLiteral("--images") && i + 1 < args.size()) {
            imageFolder = args.at(i + 1);
            args.remove(i, 2);
        } else if (args.at(i) == QStringLiteral("--require-images")) {
            bRequireImages = true;
            args.remove(i);
        } else {
            ++i;
        }
    }
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: manualpdf IN.md OUT.pdf [TITLE] [--images DIR] [--require-images]\n");
        return 2;
    }
    QFile in(args.at(1));
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "manualpdf: cannot read %s\n", qPrintable(args.at(1)));
        return 1;
    }
    const QString markdown = QString::fromUtf8(in.readAll());

    QTextDocument doc;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(10.0);
    doc.setDefaultFont(font);
    doc.setMarkdown(markdown, QTextDocument::MarkdownDialectGitHub);
    StyleTables(doc);
    if (doc.isEmpty()) {
        std::fprintf(stderr, "manualpdf: %s is empty\n", qPrintable(args.at(1)));
        return 1;
    }
    // The text width on A4 with the margins below, in the document's units
    // (print() lays the document out at the screen's 96 dots an inch).
    constexpr qreal kTextWidth = (210.0 - 40.0) / 25.4 * 96.0;
    const QStringList missing = PlaceImages(doc, imageFolder, kTextWidth);
    if (bRequireImages && !missing.isEmpty()) {
        std::fprintf(stderr, "manualpdf: screenshots missing from %s: %s\n", qPrintable(imageFolder),
                     qPrintable(missing.join(QStringLiteral(", "))));
        return 1;
    }

    QPdfWriter pdf(args.at(2));
    pdf.setTitle(args.size() > 3 ? args.at(3) : QStringLiteral("User Manual"));
    pdf.setCreator(QStringLiteral("manualpdf"));
    pdf.setResolution(300);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 18, 20, 18),
                                  QPageLayout::Millimeter));
    doc.print(&pdf);

    if (QFile(args.at(2)).size() == 0) {
        std::fprintf(stderr, "manualpdf: nothing written to %s\n", qPrintable(args.at(2)));
        return 1;
    }
    return 0;
}
