#pragma once

#include <QString>
#include <QStringView>

// A text being rewritten from front to back: the part already written (kept in an output
// string) followed by what is still to come, read from the original without copying it. The
// transformations search and change it as their loops do on one string, in linear time, as
// long as every change falls at or after the point already written.
//
// Positions are 0-based in the text as it stands now.
class TextSplice {
public:
    explicit TextSplice(QStringView original) : m_in(original) {}

    qsizetype size() const { return m_out.size() + m_carry.size() + (m_in.size() - m_j); }
    // The character at pos, or a null character beyond the end.
    QChar at(qsizetype pos) const;
    // First occurrence of what (not empty) at from or later, -1 when there is none.
    qsizetype find(QStringView what, qsizetype from) const;

    // Makes the first pos characters the written part.
    void writeTo(qsizetype pos);
    // Inserts text at the end of the written part.
    void insert(QStringView text) { m_out += text; }
    // Removes the spaces that follow the written part.
    void dropSpaces();

    // The whole text as it stands; the splice is spent afterwards.
    QString take();

private:
    QStringView m_in;
    qsizetype m_j = 0; // m_in[m_j..] follows m_carry
    QString m_out;
    QString m_carry; // characters taken back from the written part
};
