// rtf_convert IN.rtf OUT.rtf OUT.txt: reads an RTF file, writes it back as our writer
// writes it, and writes its text (paragraphs on lines, UTF-8). Used by
// check_writer_with_peers.sh; not a test.

#include "host/rtf/rtfreader.h"
#include "host/rtf/rtfwriter.h"

#include <QFile>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextDocument>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 4) {
        qWarning("usage: rtf_convert IN.rtf OUT.rtf OUT.txt");
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly))
        return 1;
    QTextDocument doc;
    QTextCursor cursor(&doc);
    rtf::insertRtf(cursor, in.readAll());

    QFile rtfOut(QString::fromLocal8Bit(argv[2]));
    QFile textOut(QString::fromLocal8Bit(argv[3]));
    if (!rtfOut.open(QIODevice::WriteOnly) || !textOut.open(QIODevice::WriteOnly))
        return 1;
    rtfOut.write(rtf::writeRtf(doc));
    QStringList blocks;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        blocks << b.text();
    textOut.write(blocks.join(u'\n').toUtf8() + '\n');
    return 0;
}
