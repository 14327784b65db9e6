// dragfile: a drag source for the end-to-end checks. It shows a small window
// named "dragfile"; a press on it starts an XDND drag carrying FILE as a
// file URL, which ends where the button is released (the check moves the
// pointer with xdotool). Prints "dropped" or "refused" and exits.
//   dragfile FILE [X Y]   (the window's place on the screen, default 0 0)
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

class DragSource : public QWidget {
public:
    explicit DragSource(const QString& file) : m_file(file)
    {
        setWindowTitle(QStringLiteral("dragfile"));
        setFixedSize(80, 80);
        setStyleSheet(QStringLiteral("background: #3070c0"));
    }

protected:
    void mousePressEvent(QMouseEvent*) override
    {
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(m_file)});
        QDrag drag(this);
        drag.setMimeData(data);
        const Qt::DropAction action = drag.exec(Qt::CopyAction | Qt::LinkAction);
        std::printf("%s\n", action == Qt::IgnoreAction ? "refused" : "dropped");
        std::fflush(stdout);
        QApplication::exit(action == Qt::IgnoreAction ? 1 : 0);
    }

private:
    QString m_file;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2 && args.size() != 4) {
        std::fprintf(stderr, "usage: dragfile FILE [X Y]\n");
        return 2;
    }
    DragSource source(args.at(1));
    source.move(args.size() == 4 ? QPoint(args.at(2).toInt(), args.at(3).toInt()) : QPoint(0, 0));
    source.show();
    return app.exec();
}
