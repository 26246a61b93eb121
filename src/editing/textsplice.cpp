/*
 * Holds the text as three parts read in order: m_out, the written part; m_carry, characters handed
 * back when writeTo moves the boundary backwards; and the original from m_j on. at and find map a
 * position through the three parts, writeTo moves characters between them, and take joins them.
 */
#include "editing/textsplice.h"

#include <algorithm>

QChar TextSplice::at(qsizetype pos) const
{
    if (pos < 0)
        return {};
    if (pos < m_out.size())
        return m_out[pos];
    pos -= m_out.size();
    if (pos < m_carry.size())
        return m_carry[pos];
    pos += m_j - m_carry.size();
    return pos < m_in.size() ? m_in[pos] : QChar();
}

qsizetype TextSplice::find(QStringView what, qsizetype from) const
{
    from = std::max<qsizetype>(from, 0);
    const qsizetype head = m_out.size() + m_carry.size();
    if (from < head) {
        // A hit may start in the written part or the carry and run on into the original.
        const qsizetype base = std::min(from, m_out.size());
        // The window adds at most what.size() - 1 original characters, enough for a hit that
        // starts before the original to run into it. Hits that start inside the original are left
        // to the search below.
        QString window = QStringView(m_out).mid(base).toString();
        window += m_carry;
        window += m_in.mid(m_j, std::min(what.size() - 1, m_in.size() - m_j));
        const qsizetype hit = window.indexOf(what, from - base);
        if (hit >= 0 && base + hit < head)
            return base + hit;
        from = head;
    }
    const qsizetype hit = m_in.indexOf(what, m_j + (from - head));
    return hit < 0 ? -1 : head + (hit - m_j);
}

void TextSplice::writeTo(qsizetype pos)
{
    if (pos < m_out.size()) {
        m_carry.prepend(QStringView(m_out).mid(pos));
        m_out.truncate(pos);
        return;
    }
    qsizetype more = pos - m_out.size();
    const qsizetype fromCarry = std::min(more, m_carry.size());
    m_out += QStringView(m_carry).left(fromCarry);
    m_carry.remove(0, fromCarry);
    more -= fromCarry;
    more = std::min(more, m_in.size() - m_j);
    m_out += m_in.mid(m_j, more);
    m_j += more;
}

void TextSplice::dropSpaces()
{
    qsizetype k = 0;
    while (k < m_carry.size() && m_carry[k] == u' ')
        ++k;
    m_carry.remove(0, k);
    if (!m_carry.isEmpty())
        return;
    // Spaces of the original are skipped only once the carry is used up.
    while (m_j < m_in.size() && m_in[m_j] == u' ')
        ++m_j;
}

QString TextSplice::take()
{
    m_out += m_carry;
    m_out += m_in.mid(m_j);
    m_carry.clear();
    m_j = m_in.size();
    return std::move(m_out);
}
