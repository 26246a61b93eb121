// The text of an RTF file read without a document (rtf::readRtfText, which convert uses when it
// writes text) is the text the editor holds once it has opened the file, and convert's output
// is the editor's "Salva" as text, sidecar and all.

#include "batch/batchdocument.h"
#include "documents/opensave.h"
#include "documents/sidecar.h"
#include "host/richtextbox.h"
#include "host/rtf/rtfreader.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every RTF file of the test fixtures.
QStringList rtfFixtures()
{
    QStringList files;
    for (const QString &root : {QStringLiteral(PAGINOR_CORPUS),
                                QStringLiteral(PAGINOR_TEST_DATA "/../host/rtf/fixtures")}) {
        QDirIterator it(root, {QStringLiteral("*.rtf")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    files.sort();
    return files;
}

// Sources made to reach each turn of the reader that could end, or not end, a paragraph, or
// drop, join or replace a character.
const QList<std::pair<const char *, QByteArray>> kSources = {
    {"empty", "{\\rtf1}"},
    {"only a final par", "{\\rtf1 \\par}"},
    {"no final par", "{\\rtf1 uno\\par due}"},
    {"line and par", "{\\rtf1 uno\\line due\\line\\par tre}"},
    {"section after par", "{\\rtf1 uno\\par\\sect due\\sect\\sect tre\\par}"},
    {"cells and rows", "{\\rtf1 \\trowd a\\cell b\\cell\\row c\\cell\\cell\\row d\\cell}"},
    {"cell before section", "{\\rtf1 a\\cell\\sect b}"},
    {"lone cell before section", "{\\rtf1 a\\par\\cell\\sect b}"},
    {"cell then par", "{\\rtf1 a\\cell\\par b\\cell}"},
    {"surrogate pair", "{\\rtf1\\uc1 a\\u-10179?\\u-8704?b}"},
    {"lone surrogates", "{\\rtf1\\uc1 a\\u-10179?b\\u-8704?c\\u-10179?\\par d\\u-10179?}"},
    {"surrogate before cell", "{\\rtf1\\uc1 a\\cell\\u-10179?\\row}"},
    {"separators and marks", "{\\rtf1\\uc1 a\\u8232?b\\u8233?c\\u65532?d\\u-560?\\u-559?e\\'00f}"},
    {"control symbols", "{\\rtf1 a\\~b\\-c\\_d\\{\\}\\\\\\\r\ne\\\nf\\\tg}"},
    {"code page bytes", "{\\rtf1\\ansi\\ansicpg1252 caf\\'e9 \\'80 \\'93x\\'94\\par}"},
    {"png picture",
     "{\\rtf1 a{\\pict\\pngblip\\picw1\\pich1 89504e47}b{\\pict\\wmetafile8 0102}c}"},
    {"empty png", "{\\rtf1 a{\\pict\\pngblip}b\\par}"},
    {"picture after cell", "{\\rtf1 a\\cell{\\pict\\jpegblip ffd8}\\row}"},
    {"unbalanced", "{\\rtf1 a{\\b b}}} c{{"},
    {"truncated", "{\\rtf1 a\\u"},
    {"leading blanks", " \r\n\t{\\rtf1 a}"},
};

} // namespace

class TestRtfText : public QObject {
    Q_OBJECT
private slots:
    void textIsTheEditorsText_data();
    void textIsTheEditorsText();
    void convertSavesAsTheEditorDoes_data();
    void convertSavesAsTheEditorDoes();
};

void TestRtfText::textIsTheEditorsText_data()
{
    QTest::addColumn<QByteArray>("source");
    for (const QString &file : rtfFixtures()) {
        const QByteArray source = readAll(file);
        if (rtf::isRtfSource(source)) // the others are opened as plain text
            QTest::newRow(qPrintable(QFileInfo(file).fileName())) << source;
    }
    for (const auto &[name, source] : kSources)
        QTest::newRow(name) << source;
}

void TestRtfText::textIsTheEditorsText()
{
    QFETCH(QByteArray, source);
    QVERIFY(rtf::isRtfSource(source));
    RichTextBox box;
    box.SetTextRTF(QString::fromLatin1(source));
    const QString text = rtf::readRtfText(source);
    if (text != box.Text()) {
        const QString editor = box.Text();
        qsizetype at = 0;
        while (at < text.size() && at < editor.size() && text[at] == editor[at])
            ++at;
        QFAIL(qPrintable(
            QStringLiteral("differs at %1 of %2 (editor %3): ours \"%4\", editor's \"%5\"")
                .arg(at)
                .arg(text.size())
                .arg(editor.size())
                .arg(text.mid(at, 20), editor.mid(at, 20))));
    }
}

void TestRtfText::convertSavesAsTheEditorDoes_data()
{
    QTest::addColumn<QByteArray>("source");
    // A sidecar written in RTF, as a save as RTF of a book leaves it.
    AppState book;
    book.book.pageCount = 2;
    book.book.pageEnd[1] = 5;
    book.book.pageEnd[2] = 12;
    book.settings.linesPerPage = 25;
    book.settings.bookFontSize = 9;
    book.book.indexItem[1] = QStringLiteral("Capitolo primo  Pag 1");
    const auto asRtf = [](const QString &text) {
        return "{\\rtf1\\ansi\\ansicpg1252 " +
               text.toLatin1().replace("\r\n", "\\par\n").replace("\xe8", "\\'e8") + "}";
    };
    const QString text = QStringLiteral("Primo è\r\nsecondo\r\nterzo\r\n");
    QTest::newRow("sidecar") << asRtf(
        QString(text).insert(sidecarInsertionPoint(text), BuildSidecar(book).text()));
    // A page end beyond the text: the sidecar is damaged, and what was read of it stays.
    book.book.pageEnd[2] = 500;
    QTest::newRow("damaged sidecar")
        << asRtf(QString(text).insert(sidecarInsertionPoint(text), BuildSidecar(book).text()));
    QTest::newRow("quoted marker") << asRtf(QStringLiteral("a ") + kReferencesMarker + "1 2\r\n");
    for (const auto &[name, source] : kSources)
        QTest::newRow(name) << source;
    for (const QString &file : rtfFixtures()) {
        if (file.contains(QStringLiteral("/corpus/rtf/")))
            QTest::newRow(qPrintable(QFileInfo(file).fileName())) << readAll(file);
    }
}

void TestRtfText::convertSavesAsTheEditorDoes()
{
    QFETCH(QByteArray, source);
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.rtf"));
    const QString out = dir.filePath(QStringLiteral("out.txt"));
    {
        QFile f(in);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(source), source.size());
    }
    QCOMPARE(runBatchConvert({QFile::encodeName(in), QFile::encodeName(out)}), 0);

    // What the editor saves after "Apri" and "Salva" with "Sì" to keeping the references.
    RichTextBox box;
    AppState state;
    std::optional<DocumentFile> file = readDocumentFile(in);
    QVERIFY(file);
    loadDocumentInto(box, state, std::move(*file));
    host::TextFileForm form;
    QCOMPARE(readAll(out), documentBytes(box, false, savedSidecar(state), form));
}

QTEST_MAIN(TestRtfText)
#include "tst_rtftext.moc"
