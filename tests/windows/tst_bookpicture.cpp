#include "book/bookcommands.h"
#include "editorfixture.h"
#include "host/richtextbox.h"
#include "scriptedhost.h"
#include "windowcontrols.h"
#include "windows/bookwindow.h"
#include "windows/editorwindow.h"

#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

bool isWhite(QRgb c)
{
    return qRed(c) > 240 && qGreen(c) > 240 && qBlue(c) > 240;
}

bool isRed(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
}

} // namespace

// The picture under the page boxes: whatever the window's size, its white pages lie under the
// boxes, the bookmark spots stand above them and the rings in the gap between them.
class TestBookPicture : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void pagesRingsAndSpotsWhereTheBoxesAre_data();
    void pagesRingsAndSpotsWhereTheBoxesAre();

private:
    QTemporaryDir m_dir;
    ScriptedHost m_host;
};

void TestBookPicture::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    m_host.configDir = m_dir.path() + u'/';
    writeTestSettings(m_host.configDir, "Liberation Sans");
}

void TestBookPicture::pagesRingsAndSpotsWhereTheBoxesAre_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("small") << QSize(640, 420);
    QTest::newRow("1400x900") << QSize(1400, 870);
    QTest::newRow("1920x1080") << QSize(1920, 1050);
    QTest::newRow("tall") << QSize(800, 1200);
}

void TestBookPicture::pagesRingsAndSpotsWhereTheBoxesAre()
{
    QFETCH(QSize, size);
    AppState state;
    std::unique_ptr<EditorWindow> form = startEditor(state, m_host);
    controls(*form).editorBox->SetText(QStringLiteral("Una pagina.\r\nUn'altra."));
    state.document.path = QStringLiteral("libro.txt");
    state.book.pageEnd[1] = 12;
    state.book.pageEnd[2] = 22;
    state.book.pageCount = 2;
    BookCommand(*form, BookItem::Open);
    BookWindow &book = *form->bookWindow();
    book.showNormal();
    book.resize(size);
    QTRY_COMPARE(book.size(), size);
    book.LayoutBook();

    const QImage picture = controls(book).bookPicture->grab().toImage();
    const QPoint origin = controls(book).bookPicture->pos();
    QRect boxes[2];
    for (int i = 0; i < 2; ++i) {
        boxes[i] = controls(book).pageBoxes[i]->geometry().translated(-origin);
        // The page is white right around the box's corners: no text is drawn over the frame.
        for (const QPoint &p :
             {boxes[i].topLeft() + QPoint(-1, -1), boxes[i].topRight() + QPoint(1, -1),
              boxes[i].bottomLeft() + QPoint(-1, 1), boxes[i].bottomRight() + QPoint(1, 1)})
            QVERIFY2(isWhite(picture.pixel(p)),
                     qPrintable(QStringLiteral("page %1 at %2,%3").arg(i).arg(p.x()).arg(p.y())));
        // ... and a box's width outside it is not.
        QVERIFY(!isWhite(picture.pixel(boxes[i].left() - 6, boxes[i].center().y())));
    }

    // The spots where a click marks a page are red and lie above the boxes.
    for (double spot : {BookPicture::kLeftSpot, BookPicture::kRightSpot}) {
        const QPoint p(qRound(spot * picture.width()), 3);
        QVERIFY2(isRed(picture.pixel(p)), qPrintable(QStringLiteral("spot at %1").arg(p.x())));
        QVERIFY(p.y() < boxes[0].top() && p.y() < boxes[1].top());
    }

    // The rings stand on the spine, in the gap that no box covers.
    QVERIFY(boxes[0].right() < boxes[1].left());
    const int spine = (boxes[0].right() + boxes[1].left()) / 2;
    int ringPixels = 0;
    for (int y = boxes[0].top(); y <= boxes[0].bottom(); ++y) {
        const QRgb c = picture.pixel(spine - (boxes[1].left() - boxes[0].right()) / 3, y);
        if (qRed(c) == qGreen(c) && qGreen(c) == qBlue(c) && qRed(c) > 100 && qRed(c) < 200)
            ++ringPixels;
    }
    QVERIFY(ringPixels >= 6);

    delete form->bookWindow();
    delete form->aboutWindow();
}

QTEST_MAIN(TestBookPicture)
#include "tst_bookpicture.moc"
