#pragma once

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

// A novel of the corpus made into an e-book by pandoc, as readers get their EPUBs: its paragraphs
// (parted by empty lines) as HTML paragraphs, its lines "CAPITOLO ..." as chapter headings, each
// chapter a file of its own. Header-only, for the tests and the benchmarks alike.

// The HTML pandoc is given for text (lines ended by CR LF or LF).
inline QByteArray novelHtml(const QString &text, const QString &title)
{
    static const QRegularExpression chapter(QStringLiteral("^CAPITOLO [A-Z]+\\.$"));
    static const QRegularExpression emptyLine(QStringLiteral("\\r?\\n[ \\t]*\\r?\\n"));
    QString html = QStringLiteral("<html><head><meta charset=\"utf-8\"/><title>") +
                   title.toHtmlEscaped() + QStringLiteral("</title></head><body>\n");
    for (const QString &paragraph : text.split(emptyLine, Qt::SkipEmptyParts)) {
        const QString trimmed = paragraph.trimmed();
        if (trimmed.isEmpty())
            continue;
        const bool heading = chapter.match(trimmed).hasMatch();
        html += heading ? QStringLiteral("<h1>") : QStringLiteral("<p>");
        html += trimmed.toHtmlEscaped();
        html += heading ? QStringLiteral("</h1>\n") : QStringLiteral("</p>\n");
    }
    return (html + QStringLiteral("</body></html>\n")).toUtf8();
}

// Writes the e-book of text to epubPath. False when pandoc is not installed or fails.
inline bool makeNovelEpub(const QString &text, const QString &title, const QString &epubPath)
{
    const QString pandoc = QStandardPaths::findExecutable(QStringLiteral("pandoc"));
    if (pandoc.isEmpty())
        return false;
    const QString htmlPath = epubPath + QStringLiteral(".html");
    QFile html(htmlPath);
    if (!html.open(QIODevice::WriteOnly) || html.write(novelHtml(text, title)) < 0)
        return false;
    html.close();
    QProcess p;
    p.start(pandoc, {QStringLiteral("-f"), QStringLiteral("html"), QStringLiteral("-t"),
                     QStringLiteral("epub3"), QStringLiteral("--metadata"),
                     QStringLiteral("title=") + title, QStringLiteral("--metadata"),
                     QStringLiteral("lang=it"), QStringLiteral("-o"), epubPath, htmlPath});
    const bool done =
        p.waitForFinished(300000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    QFile::remove(htmlPath);
    return done;
}
