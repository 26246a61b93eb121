#pragma once

#include <QList>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>

// A document flattened for comparing two of them: each paragraph's text and horizontal
// alignment and, for every character of the paragraphs (their ends not counted), its formatting
// as the comparison's describe(QTextCharFormat) gives it. Header-only, so that the RTF codec's
// suites and its fuzzer, which link the codec alone, share it.
template <typename Format> struct FlatDocument {
    QStringList blocks;
    QList<int> alignments;
    QList<Format> formats;
    bool operator==(const FlatDocument &) const = default;
};

template <typename Describe> auto flatten(const QTextDocument &doc, Describe describe)
{
    FlatDocument<decltype(describe(QTextCharFormat()))> flat;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        flat.blocks << b.text();
        flat.alignments << int(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask);
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const auto format = describe(it.fragment().charFormat());
            for (int i = 0; i < it.fragment().length(); ++i)
                flat.formats << format;
        }
    }
    return flat;
}
