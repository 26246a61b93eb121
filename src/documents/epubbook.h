#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// An e-book as the EPUB reader (epub.h) makes it, and the limits it reads within.
namespace epub {

// A stretch of a paragraph in one look.
struct Run {
    QString text;
    bool bold = false;
    bool italic = false;
    friend bool operator==(const Run &, const Run &) = default;
};

// One paragraph of the book, a line of the editor's text.
struct Paragraph {
    int heading = 0;           // 1 to 6 for a heading (h1 to h6), else 0
    bool chapterStart = false; // a form feed stands before its text: a chapter begins here
    QList<Run> runs;           // never two neighbours in the same look
    QString text() const
    {
        QString text;
        for (const Run &r : runs)
            text += r.text;
        return text;
    }
    friend bool operator==(const Paragraph &, const Paragraph &) = default;
};

struct Book {
    QString title;       // the package's first dc:title, blanks collapsed ("" without one)
    QStringList authors; // its dc:creator entries, in order
    QList<Paragraph> paragraphs;
};

// What reading an e-book may not exceed. The sizes count the bytes inflated out of the archive.
struct Limits {
    qint64 totalInflated = 200 * 1024 * 1024; // all entries read, together
    qint64 ratio = 100;                       // an entry: at most this many times its packed size
    int entries = 20000;                      // entries in the archive
    int chapters = 10000;                     // parts in the reading order (each read anew)
};

} // namespace epub
