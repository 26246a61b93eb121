#pragma once

#include <QtGlobal>

#include <algorithm>

#include <cstdint>
#include <sys/mman.h>

namespace host {

// Asks the kernel to back a large buffer that has not been written yet with huge pages. A book
// read, decoded and encoded fills a few buffers of tens of megabytes, and providing them a small
// page at a time costs more than the decoding itself. Only whole huge pages inside the buffer are
// marked; nothing happens to small buffers, or where the kernel does not offer huge pages.
inline void preferHugePages(void *data, qsizetype bytes)
{
    constexpr std::uintptr_t kHuge = 2 * 1024 * 1024;
    if (bytes < qsizetype(2 * kHuge))
        return;
    const auto start = (reinterpret_cast<std::uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
    const auto end =
        (reinterpret_cast<std::uintptr_t>(data) + std::uintptr_t(bytes)) & ~(kHuge - 1);
    if (end > start)
        ::madvise(reinterpret_cast<void *>(start), end - start, MADV_HUGEPAGE);
}

} // namespace host

#include <QString>
#include <QStringView>

#include <vector>

namespace host {

// A long text that takes small edits at any place without moving or copying the rest of it. The
// edits are kept as pieces (stretches of the text as it was, and of the characters put in) and
// joined into one string only when the whole string is asked for; an edit near the end of a text
// no one else holds is made in place at once. So typing into a book of a hundred megabytes costs
// the same as typing into a letter, also while another part of the program keeps a copy of the
// text as it was.
class EditedText {
public:
    qsizetype size() const { return m_size; }

    void assign(const QString &text)
    {
        m_base = text;
        m_added.clear();
        m_pieces.clear();
        m_size = text.size();
    }

    // Replaces the removed characters from pos on by added.
    void replace(qsizetype pos, qsizetype removed, QStringView added)
    {
        pos = std::clamp<qsizetype>(pos, 0, m_size);
        removed = std::clamp<qsizetype>(removed, 0, m_size - pos);
        if (m_pieces.empty() && m_base.isDetached() &&
            m_base.size() - pos - removed <= kInPlaceTail) {
            m_base.replace(pos, removed, added.data(), added.size());
            m_size = m_base.size();
            return;
        }
        if (m_pieces.empty() && m_size > 0)
            m_pieces.push_back({0, m_size, false});
        const std::size_t first = splitAt(pos);
        const std::size_t last = splitAt(pos + removed);
        m_pieces.erase(m_pieces.begin() + std::ptrdiff_t(first),
                       m_pieces.begin() + std::ptrdiff_t(last));
        if (!added.isEmpty()) {
            const qsizetype at = m_added.size();
            m_added.append(added);
            // Characters typed one after the other make one piece.
            if (first > 0 && m_pieces[first - 1].added &&
                m_pieces[first - 1].start + m_pieces[first - 1].length == at)
                m_pieces[first - 1].length += added.size();
            else
                m_pieces.insert(m_pieces.begin() + std::ptrdiff_t(first), {at, added.size(), true});
        }
        m_size += added.size() - removed;
        if (m_pieces.empty()) // nothing left: no piece means the text is m_base
            assign(QString());
        else if (m_pieces.size() > kMostPieces || m_added.size() > m_size)
            join();
    }

    // The whole text, joined from its pieces if need be.
    const QString &text() const
    {
        if (!m_pieces.empty())
            join();
        return m_base;
    }

    // The text as the pieces it is kept in, without joining them. The views stay valid while the
    // Pieces lives, whatever happens to the text meanwhile: it holds on to the strings they see.
    struct Pieces {
        QString base;
        QString added;
        std::vector<QStringView> parts; // the whole text, one after the other
    };
    Pieces pieces() const
    {
        Pieces out{m_base, m_added, {}};
        if (m_pieces.empty()) {
            out.parts.push_back(QStringView(out.base));
            return out;
        }
        out.parts.reserve(m_pieces.size());
        for (const Piece &p : m_pieces)
            out.parts.push_back(QStringView(p.added ? out.added : out.base).mid(p.start, p.length));
        return out;
    }

    // n characters from pos on (fewer at the end).
    QString mid(qsizetype pos, qsizetype n) const
    {
        if (m_pieces.empty())
            return m_base.mid(pos, n);
        QString out;
        pos = std::clamp<qsizetype>(pos, 0, m_size);
        n = std::clamp<qsizetype>(n, 0, m_size - pos);
        out.reserve(n);
        forEachPart(pos, n, [&out](QStringView part) {
            out += part;
            return true;
        });
        return out;
    }

    // Whether the characters from pos on read s.
    bool readsAt(qsizetype pos, QStringView s) const
    {
        if (pos < 0 || pos + s.size() > m_size)
            return false;
        if (m_pieces.empty())
            return QStringView(m_base).mid(pos, s.size()) == s;
        qsizetype done = 0;
        return forEachPart(pos, s.size(), [&done, s](QStringView part) {
            const bool same = part == s.mid(done, part.size());
            done += part.size();
            return same;
        });
    }

    // Pieces kept before they are joined, and the length of the text after an edit beyond which
    // the edit is not made in place.
    static constexpr std::size_t kMostPieces = 4096;
    static constexpr qsizetype kInPlaceTail = 64 * 1024;

private:
    struct Piece {
        qsizetype start;
        qsizetype length;
        bool added; // in m_added, else in m_base
    };

    QStringView pieceText(const Piece &p) const
    {
        return QStringView(p.added ? m_added : m_base).mid(p.start, p.length);
    }

    // Calls part for the parts of the characters from pos on, n of them, in order, while it
    // answers true; whether every call answered true.
    template <typename Part> bool forEachPart(qsizetype pos, qsizetype n, Part part) const
    {
        qsizetype at = 0;
        for (const Piece &p : m_pieces) {
            if (n <= 0)
                break;
            if (at + p.length > pos) {
                const qsizetype from = pos - at;
                const qsizetype take = std::min(p.length - from, n);
                if (!part(pieceText(p).mid(from, take)))
                    return false;
                pos += take;
                n -= take;
            }
            at += p.length;
        }
        return true;
    }

    // The index of the piece that starts at pos, splitting the piece pos falls in.
    std::size_t splitAt(qsizetype pos)
    {
        qsizetype at = 0;
        for (std::size_t i = 0; i < m_pieces.size(); ++i) {
            if (at == pos)
                return i;
            Piece &p = m_pieces[i];
            if (pos < at + p.length) {
                const Piece tail{p.start + (pos - at), p.length - (pos - at), p.added};
                p.length = pos - at;
                m_pieces.insert(m_pieces.begin() + std::ptrdiff_t(i) + 1, tail);
                return i + 1;
            }
            at += p.length;
        }
        return m_pieces.size();
    }

    void join() const
    {
        QString out(m_size, Qt::Uninitialized);
        preferHugePages(out.data(), m_size * qsizetype(sizeof(QChar)));
        QChar *o = out.data();
        for (const Piece &p : m_pieces) {
            const QStringView t = pieceText(p);
            o = std::copy(t.begin(), t.end(), o);
        }
        m_base = std::move(out);
        m_added.clear();
        m_pieces.clear();
    }

    mutable QString m_base;
    mutable QString m_added;
    mutable std::vector<Piece> m_pieces; // empty while m_base is the whole text
    qsizetype m_size = 0;
};

} // namespace host
