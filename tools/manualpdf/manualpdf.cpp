// manualpdf: renders the user manual (Markdown) to a PDF with Qt's own text
// layout, so the build needs no document tool beyond Qt.
//   manualpdf IN.md OUT.pdf [TITLE]
#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextStream>
#include <QTextTable>

#include <cstdio>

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

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: manualpdf IN.md OUT.pdf [TITLE]\n");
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
