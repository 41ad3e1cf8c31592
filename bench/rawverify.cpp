// rawverify PDF: loads the document, renders page 1 at 1920 x 1080 and exits with 0 when an image came
// back. The benchmark compares the program's verify run with this process.
#include <QGuiApplication>
#include <QImage>
#include <QPdfDocument>

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    if (argc < 2)
        return 1;
    QPdfDocument document;
    if (document.load(QString::fromLocal8Bit(argv[1])) != QPdfDocument::Error::None)
        return 1;
    const QSizeF points = document.pagePointSize(0);
    const QSize size = points.scaled(QSizeF(1920, 1080), Qt::KeepAspectRatio).toSize();
    const QImage image = document.render(0, size);
    return image.isNull() ? 1 : 0;
}
