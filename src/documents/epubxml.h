#pragma once

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

// The XML of an e-book (container, package, encryption list, chapters), read with a guard.
namespace epub {

// A QXmlStreamReader that never fetches anything from outside the document (it has no entity
// resolver) and refuses a document whose entities make it grow: the characters it reports, in
// text and in attributes, may not outnumber the bytes of the document itself (markup always
// takes more bytes than the text it holds, unless entities multiply it). A single entity may
// expand to at most kEntityExpansionLimit characters.
class XmlReader {
public:
    static constexpr int kEntityExpansionLimit = 4096;

    // HTML's named characters (&nbsp;, &egrave;, ...), which XHTML writers often use without
    // declaring them, are read as the characters they name (see withNumericEntities).
    explicit XmlReader(const QByteArray &xml);

    // The next token, as QXmlStreamReader::readNext, with the guard applied.
    QXmlStreamReader::TokenType next();
    QXmlStreamReader &reader() { return m_reader; }
    bool atEnd() const { return m_reader.atEnd(); }
    bool hasError() const { return m_reader.hasError(); }
    // The document grew past its own size through its entities (an "entity bomb").
    bool overgrown() const { return m_overgrown; }

    // The text of the element just started, up to its end (nested elements' text included).
    QString elementText();

private:
    void count(qsizetype characters);

    QXmlStreamReader m_reader;
    qsizetype m_budget = 0;
    qsizetype m_used = 0;
    bool m_overgrown = false;
};

// xml with every reference to one of HTML's named characters that XML does not know (&nbsp;)
// written as a numeric reference (&#160;), so that an XML reader reads it. Only for documents in
// an encoding where ASCII is one byte (UTF-8 and the like); others are given back unchanged.
QByteArray withNumericEntities(const QByteArray &xml);

// The character HTML names name (without & and ;), or 0 when it names none or XML knows it.
char32_t htmlEntity(QByteArrayView name);

} // namespace epub
