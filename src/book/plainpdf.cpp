/*
 * Writes a PDF from scratch in one pass, with text taken from Qt glyph runs and each font embedded
 * as a subset of its TrueType tables. Drawing calls add text operators to the open sheet's content
 * stream, and endSheet writes that stream with its page object. finish writes the fonts, the
 * shared resources, the page tree, the catalog, the info dictionary and the cross-reference table,
 * then hands the bytes over. Objects 1 to 4 are fixed and written last; other numbers are reserved
 * in blocks as sheets, faces and slots appear, and m_offsets records where each one lands. Each
 * face's glyphs get one-byte codes grouped into slots, one Type0 font resource per slot, so finish
 * must follow all drawing and be called once.
 */
#include "book/plainpdf.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// The fixed objects; the sheets and the fonts come after them.
constexpr int kCatalog = 1;
constexpr int kPageTree = 2;
constexpr int kInfo = 3;
constexpr int kResources = 4;

// zlib's own default: at a byte a glyph the streams are small, so that a stronger effort costs
// little, and a weaker one would make larger files for the same text.
constexpr int kCompression = 6;

// A number as PDF writes it: at most `decimals` decimals, without trailing zeros.
void appendNumber(QByteArray &out, double value, int decimals = 4)
{
    // Whole values below a billion are written as integers; the rest are rounded to the given
    // decimals and trimmed. E.g. 12.5 gives "12.5000" and then "12.5"; -0.00001 gives "-0.0000",
    // which trims to "-0" and is written as "0".
    if (value == std::round(value) && std::abs(value) < 1e9) {
        out += QByteArray::number(static_cast<qint64>(value));
        return;
    }
    QByteArray text = QByteArray::number(value, 'f', decimals);
    while (text.endsWith('0'))
        text.chop(1);
    if (text.endsWith('.'))
        text.chop(1);
    if (text == "-0")
        text = "0";
    out += text;
}

void appendHex4(QByteArray &out, quint32 value)
{
    // Writes four uppercase hex digits of the low 16 bits and drops any higher bits; e.g. 0xE9
    // gives "00E9".
    static const char digits[] = "0123456789ABCDEF";
    const char hex[4] = {digits[(value >> 12) & 15], digits[(value >> 8) & 15],
                         digits[(value >> 4) & 15], digits[value & 15]};
    out.append(hex, 4);
}

QByteArray ref(int number)
{
    // Every object this writer makes has generation 0.
    return QByteArray::number(number) + " 0 R";
}

// A text string that holds any character: UTF-16 big-endian with its byte-order mark, in hex.
QByteArray textString(const QString &text)
{
    // Each QChar is one UTF-16 unit, so a character outside the basic plane is written as its
    // surrogate pair.
    QByteArray out = "<FEFF";
    for (const QChar c : text)
        appendHex4(out, c.unicode());
    return out + '>';
}

quint16 u16(const QByteArray &table, qsizetype at)
{
    // Reads big-endian, as font tables store numbers. A read past the end of the table gives 0 and
    // reads nothing beyond it, so a missing or short table reads as zeros.
    return at + 2 <= table.size() ? qFromBigEndian<quint16>(table.constData() + at) : 0;
}

qint16 s16(const QByteArray &table, qsizetype at)
{
    return static_cast<qint16>(u16(table, at));
}

quint32 u32(const QByteArray &table, qsizetype at)
{
    return at + 4 <= table.size() ? qFromBigEndian<quint32>(table.constData() + at) : 0;
}

void put16(QByteArray &out, quint16 value)
{
    out += char(value >> 8);
    out += char(value & 0xFF);
}

void put32(QByteArray &out, quint32 value)
{
    put16(out, quint16(value >> 16));
    put16(out, quint16(value & 0xFFFF));
}

quint32 tableChecksum(const QByteArray &table)
{
    // The TrueType checksum: the table read as big-endian 32-bit words, with the last word padded
    // with zeros, summed modulo 2^32 by unsigned wraparound.
    quint32 sum = 0;
    for (qsizetype i = 0; i < table.size(); i += 4) {
        quint32 word = 0;
        for (int b = 0; b < 4; ++b)
            word = (word << 8) | (i + b < table.size() ? quint8(table[i + b]) : 0);
        sum += word;
    }
    return sum;
}

// The PostScript name of a font (its name table's sixth entry), as a PDF name may hold it.
QByteArray postScriptName(const QRawFont &font)
{
    const QByteArray names = font.fontTable("name");
    QByteArray found;
    // The name table header holds the record count at byte 2 and the start of string storage at
    // byte 4. Records of 12 bytes follow from byte 6, with platform, name id, length and offset at
    // bytes 0, 6, 8 and 10.
    const int count = u16(names, 2);
    const int strings = u16(names, 4);
    for (int i = 0; i < count && found.isEmpty(); ++i) {
        const qsizetype record = 6 + 12 * i;
        const int platform = u16(names, record);
        const int id = u16(names, record + 6);
        const int length = u16(names, record + 8);
        const qsizetype at = strings + u16(names, record + 10);
        // Skips records that are not name id 6, and records whose string would run past the table.
        if (id != 6 || at + length > names.size())
            continue;
        // Platforms 0 and 3 store UTF-16 big-endian, of which the low 7 bits of each unit are
        // kept; platform 1 stores single bytes, taken as they are. The first usable record ends
        // the loop.
        if (platform == 3 || platform == 0) {
            for (int c = 0; c + 1 < length; c += 2)
                found += char(u16(names, at + c) & 0x7F);
        } else if (platform == 1) {
            found = names.mid(at, length);
        }
    }
    // Falls back to the family and style names joined by a hyphen when no usable record is found.
    if (found.isEmpty())
        found = (font.familyName() + u'-' + font.styleName()).toLatin1();
    QByteArray name;
    for (const char c : found) {
        // Keeps printable ASCII except the PDF delimiters and '#', which would start an escape in
        // a name; when nothing is left, "Font" is used.
        if (c > 0x20 && c < 0x7F && !QByteArray("()<>[]{}/%#").contains(c))
            name += c;
    }
    return name.isEmpty() ? QByteArray("Font") : name;
}

// The glyphs of a TrueType font that the glyphs used are built of (a composite glyph names its
// parts), added to used.
void addComponents(std::vector<bool> &used, const QByteArray &glyf,
                   const std::vector<quint32> &offsets)
{
    // A work stack seeded with every used glyph. A part is pushed only when it is first marked, so
    // each glyph is examined once at most and nested composites are followed to any depth.
    std::vector<quint32> pending;
    for (quint32 g = 0; g < used.size(); ++g) {
        if (used[g])
            pending.push_back(g);
    }
    while (!pending.empty()) {
        const quint32 g = pending.back();
        pending.pop_back();
        // Skips glyphs with an empty loca range (no outline) or a range that runs past the glyf
        // table.
        if (g + 1 >= offsets.size() || offsets[g] >= offsets[g + 1] ||
            offsets[g + 1] > quint32(glyf.size()))
            continue;
        qsizetype at = offsets[g];
        // A glyph starts with its contour count, and a negative count marks a composite. Its
        // components start after the 10-byte header.
        if (s16(glyf, at) >= 0)
            continue; // simple glyph
        at += 10;
        for (;;) {
            const quint16 flags = u16(glyf, at);
            const quint16 part = u16(glyf, at + 2);
            if (part < used.size() && !used[part]) {
                used[part] = true;
                pending.push_back(part);
            }
            // Each component holds flags and a glyph index, then two arguments of two bytes each
            // when flag 0x0001 is set and one byte each otherwise. A scale of 2, 4 or 8 bytes
            // follows, set by flag 0x0008, 0x0040 or 0x0080.
            at += 4 + ((flags & 0x0001) ? 4 : 2);
            if (flags & 0x0008)
                at += 2;
            else if (flags & 0x0040)
                at += 4;
            else if (flags & 0x0080)
                at += 8;
            // Flag 0x0020 means another component follows; the glyph's own end also stops the
            // walk.
            if (!(flags & 0x0020) || at >= offsets[g + 1])
                break;
        }
    }
}

// The font file of the used glyphs: the font's own tables, its outlines kept only for those
// glyphs (the others empty, so that the glyph indexes stay as they are).
QByteArray subsetFont(const QRawFont &font, std::vector<bool> used)
{
    QByteArray head = font.fontTable("head");
    const QByteArray maxp = font.fontTable("maxp");
    const QByteArray loca = font.fontTable("loca");
    const QByteArray glyf = font.fontTable("glyf");
    // numGlyphs comes from maxp, and indexToLocFormat from head. A nonzero format means loca holds
    // 32-bit offsets; zero means halved 16-bit offsets, which are doubled here.
    const int glyphCount = u16(maxp, 4);
    const bool longOffsets = s16(head, 50) != 0;
    std::vector<quint32> offsets(glyphCount + 1);
    for (int g = 0; g <= glyphCount; ++g)
        offsets[g] = longOffsets ? u32(loca, 4 * g) : 2u * u16(loca, 2 * g);
    used.resize(glyphCount, false);
    if (glyphCount > 0)
        used[0] = true; // the glyph of a missing character
    addComponents(used, glyf, offsets);

    QByteArray newGlyf;
    QByteArray newLoca;
    // Every glyph keeps its loca entry. An unused glyph gets the same offset as the next one, an
    // empty range, so glyph indexes and hmtx still match. Each kept outline is padded to a
    // multiple of 4 bytes.
    for (int g = 0; g < glyphCount; ++g) {
        put32(newLoca, quint32(newGlyf.size()));
        if (used[g] && offsets[g] < offsets[g + 1] && offsets[g + 1] <= quint32(glyf.size())) {
            newGlyf += glyf.mid(offsets[g], offsets[g + 1] - offsets[g]);
            while (newGlyf.size() % 4)
                newGlyf += '\0';
        }
    }
    // The closing entry marks the end of the last glyph.
    put32(newLoca, quint32(newGlyf.size()));
    head.replace(8, 4, QByteArray(4, '\0')); // checkSumAdjustment
    // indexToLocFormat is set to 1, because the new loca always holds 32-bit offsets.
    head.replace(50, 2, QByteArray("\0\1", 2));

    // std::map orders the tables by their tag bytes, the ascending order the table directory
    // needs, so "OS/2" sorts before the lowercase tags. Tables the font lacks are left out, and
    // tables not named here, such as name and post, are not copied.
    std::map<QByteArray, QByteArray> tables = {
        {"head", head}, {"maxp", maxp}, {"loca", newLoca}, {"glyf", newGlyf}};
    for (const char *tag : {"hhea", "hmtx", "cvt ", "fpgm", "prep", "cmap", "OS/2"}) {
        const QByteArray table = font.fontTable(tag);
        if (!table.isEmpty())
            tables[tag] = table;
    }
    // The directory's search fields come from the largest power of two not above count. E.g. 11
    // tables give power 8, log2 3, searchRange 128 and rangeShift 176 - 128 = 48.
    const int count = static_cast<int>(tables.size());
    int power = 1;
    int log2 = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++log2;
    }
    QByteArray out;
    put32(out, 0x00010000);
    put16(out, quint16(count));
    put16(out, quint16(power * 16));
    put16(out, quint16(log2));
    put16(out, quint16(count * 16 - power * 16));
    // The first table starts after the 12-byte header and 16 directory bytes per table. Each later
    // table starts after the previous one, rounded up to 4.
    quint32 at = 12 + 16 * count;
    for (const auto &[tag, table] : tables) {
        out += tag;
        put32(out, tableChecksum(table));
        put32(out, at);
        put32(out, quint32(table.size()));
        at += (table.size() + 3) & ~3;
    }
    for (const auto &[tag, table] : tables) {
        out += table;
        while (out.size() % 4)
            out += '\0';
    }
    return out;
}

// The character of each used glyph: the first character of the font's own map that gives it.
std::map<quint32, char16_t> glyphCharacters(const QRawFont &font, const std::vector<bool> &used)
{
    QString chars;
    // Every code point from 1 to 0xFFFF except surrogates, one QChar each, so glyph i of the
    // result belongs to chars[i].
    chars.reserve(0xFFFF);
    for (uint c = 1; c <= 0xFFFF; ++c) {
        if (!QChar::isSurrogate(c))
            chars.append(QChar(c));
    }
    const QList<quint32> glyphs = font.glyphIndexesForString(chars);
    std::map<quint32, char16_t> map;
    for (qsizetype i = 0; i < glyphs.size() && i < chars.size(); ++i) {
        const quint32 g = glyphs[i];
        // Glyph 0 and unused glyphs are skipped. emplace keeps the first entry, so a glyph reached
        // by several characters maps to the lowest of them.
        if (g != 0 && g < used.size() && used[g])
            map.emplace(g, chars[i].unicode());
    }
    return map;
}

// A character map of one-byte codes: to glyphs (CIDs) for the encoding, or to characters for
// copying and search, one entry for each code of entries (code, value).
QByteArray codeMap(const QByteArray &name, bool toCharacters,
                   const std::vector<std::pair<quint32, quint32>> &entries)
{
    QByteArray out = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n";
    out += toCharacters
               ? "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
               : "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 "
                 ">> def\n";
    out += "/CMapName /" + name + " def\n/CMapType " + (toCharacters ? "2" : "1") +
           " def\n1 begincodespacerange\n<00> <FF>\nendcodespacerange\n";
    static const char digits[] = "0123456789ABCDEF";
    // Entries go in blocks of at most 100, the limit the CMap format sets for one block.
    for (size_t from = 0; from < entries.size(); from += 100) {
        const size_t to = std::min(entries.size(), from + 100);
        out += QByteArray::number(qulonglong(to - from)) +
               (toCharacters ? " beginbfchar\n" : " begincidchar\n");
        for (size_t i = from; i < to; ++i) {
            const quint32 code = entries[i].first;
            out += '<';
            // Each code is a single byte, written as two hex digits.
            out += digits[(code >> 4) & 15];
            out += digits[code & 15];
            out += "> ";
            if (toCharacters) {
                out += '<';
                appendHex4(out, entries[i].second);
                out += ">\n";
            } else {
                out += QByteArray::number(entries[i].second) + '\n';
            }
        }
        out += toCharacters ? "endbfchar\n" : "endcidchar\n";
    }
    return out + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

// The one-byte codes a slot gives its glyphs, in order: every byte but those a string of the file
// would have to escape (line ends, brackets, backslash), so that a code goes in as it is.
const std::vector<quint8> &slotCodes()
{
    // Built once: the 256 byte values minus the five excluded ones, so a slot holds up to 251
    // glyphs.
    static const std::vector<quint8> codes = [] {
        std::vector<quint8> list;
        for (int c = 0; c < 256; ++c) {
            if (c != '\n' && c != '\r' && c != '(' && c != ')' && c != '\\')
                list.push_back(quint8(c));
        }
        return list;
    }();
    return codes;
}

// Marks a glyph that has not yet been given a code.
constexpr quint32 kNoCode = 0xFFFFFFFF;

} // namespace

PlainPdf::PlainPdf(const QPageLayout &sheet, const QString &title, const QString &creator)
    : m_title(title), m_creator(creator), m_created(QDateTime::currentDateTimeUtc())
{
    // m_width and m_height are the sheet in pixels at kResolution, while the media box is the
    // sheet in points.
    const QRect full = sheet.fullRectPixels(kResolution);
    m_width = full.width();
    m_height = full.height();
    const QRectF points = sheet.fullRectPoints();
    m_mediaBox = "[0 0 ";
    appendNumber(m_mediaBox, points.width());
    m_mediaBox += ' ';
    appendNumber(m_mediaBox, points.height());
    m_mediaBox += ']';
    // Every sheet's content starts with this matrix. It scales by 0.06, flips the y axis and moves
    // the origin to the top, so drawing coordinates run down from the sheet's top-left corner.
    m_baseMatrix = "0.06 0 0 -0.06 0 ";
    appendNumber(m_baseMatrix, points.height());
    m_baseMatrix += " cm\n";
    // Entry 0 is the table's free entry and entries 1 to 4 are the fixed objects; each offset
    // stays 0 until its object is written.
    m_offsets.assign(kResources + 1, 0);
    m_out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
}

bool PlainPdf::canEmbed(const QRawFont &font)
{
    // Each of these tables is read or copied when embedding. head must reach byte 54, because
    // indexToLocFormat is read at byte 50, and maxp must count at least one glyph.
    if (!font.isValid())
        return false;
    for (const char *tag : {"head", "hhea", "hmtx", "maxp", "loca", "glyf"}) {
        if (font.fontTable(tag).isEmpty())
            return false;
    }
    return font.fontTable("head").size() >= 54 && u16(font.fontTable("maxp"), 4) > 0;
}

int PlainPdf::reserveObjects(int count)
{
    // Returns the first of count consecutive new numbers; each one must later be written through
    // beginObject, or its table entry stays 0.
    const int first = static_cast<int>(m_offsets.size());
    m_offsets.resize(m_offsets.size() + count, 0);
    return first;
}

void PlainPdf::beginObject(int number)
{
    // Records the offset of the object's header, which the cross-reference table needs.
    m_offsets[number] = m_out.size();
    m_out += QByteArray::number(number) + " 0 obj\n";
}

void PlainPdf::writeStream(int number, const QByteArray &dictionary, const QByteArray &data)
{
    // qCompress puts the length before zlib's own stream; PDF takes the stream alone.
    const QByteArray packed = qCompress(data, kCompression);
    // Drops the 4-byte length prefix; the min keeps the slice within an empty result.
    const QByteArrayView stream =
        QByteArrayView(packed).sliced(std::min<qsizetype>(4, packed.size()));
    beginObject(number);
    m_out += "<< /Length " + QByteArray::number(stream.size()) + " /Filter /FlateDecode" +
             dictionary + " >>\nstream\n";
    m_out += stream;
    m_out += "\nendstream\nendobj\n";
}

int PlainPdf::faceFor(const QRawFont &raw)
{
    // Faces are cached by QRawFont. A failure is cached as -1 too, so an unembeddable font is
    // tested only once.
    const auto it = m_faceIndex.constFind(raw);
    if (it != m_faceIndex.constEnd())
        return *it;
    if (!canEmbed(raw)) {
        m_faceIndex.insert(raw, -1);
        return -1;
    }
    Face face;
    face.raw = raw;
    // Reserves two numbers: the font descriptor and, right after it, the font file stream.
    face.descriptor = reserveObjects(2);
    const int glyphs = u16(raw.fontTable("maxp"), 4);
    // The per-glyph arrays are sized by maxp's glyph count; codes start as kNoCode.
    face.codes.assign(glyphs, kNoCode);
    face.widths.assign(glyphs, 0);
    face.used.assign(glyphs, false);
    m_faces.push_back(std::move(face));
    const int index = static_cast<int>(m_faces.size()) - 1;
    m_faceIndex.insert(raw, index);
    return index;
}

quint32 PlainPdf::codeFor(Face &face, int faceIndex, quint32 glyph)
{
    if (glyph >= face.codes.size())
        glyph = 0; // not in the font: its missing glyph
    quint32 &code = face.codes[glyph];
    if (code != kNoCode)
        return code;
    const std::vector<quint8> &codes = slotCodes();
    // Finds the last slot of this face. Only that slot can have free codes, because the face's
    // earlier slots were full before it was added.
    int slot = static_cast<int>(m_slots.size()) - 1;
    while (slot >= 0 && m_slots[slot].face != faceIndex)
        --slot;
    // A new slot takes four numbers: the Type0 font, its CIDFont, the encoding CMap and the
    // ToUnicode map, in the order writeSlot writes them.
    if (slot < 0 || m_slots[slot].glyphs.size() >= codes.size()) {
        Slot added;
        added.face = faceIndex;
        added.resourceName = "/F" + QByteArray::number(m_slots.size() + 1);
        added.firstObject = reserveObjects(4);
        m_slots.push_back(std::move(added));
        slot = static_cast<int>(m_slots.size()) - 1;
    }
    std::vector<quint32> &glyphs = m_slots[slot].glyphs;
    // The code packs the slot number above the byte. E.g. the fifth glyph of slot 2 gets byte
    // slotCodes()[4], which is 4, giving code 0x204.
    code = quint32(slot) << 8 | codes[glyphs.size()];
    glyphs.push_back(glyph);
    // The advance the layout gives the glyph, so that a line needs shifts only where it was
    // kerned; kept to the precision the file writes it with.
    const QList<QPointF> advances = face.raw.advancesForGlyphIndexes(QList<quint32>{glyph});
    const double size = face.raw.pixelSize();
    // Width in thousandths of the em. E.g. an advance of 6.5 at pixel size 13 gives 500.
    face.widths[glyph] = size > 0 && !advances.isEmpty()
                             ? std::round(advances[0].x() * 1000 / size * 1000) / 1000
                             : 0;
    face.used[glyph] = true;
    return code;
}

void PlainPdf::newSheet()
{
    // Opening a sheet closes the previous one, so content never spans two pages.
    if (m_sheetOpen)
        endSheet();
    m_content.resize(0); // keeps its room for the next sheet
    m_content += m_baseMatrix;
    // Sets black fill for text and opens one text object, which stays open for the whole sheet
    // until endSheet.
    m_content += "0 g\nBT\n";
    // Forgets the previous sheet's font and line, so the first string sets both anew.
    m_currentSlot = -1;
    m_lineSet = false;
    m_textOpen = false;
    m_sheetOpen = true;
}

void PlainPdf::closeText()
{
    // Ends the open string and its TJ array.
    if (m_textOpen)
        m_content += ")]TJ\n";
    m_textOpen = false;
}

bool PlainPdf::drawGlyphRuns(const QList<QGlyphRun> &runs, const QTransform &transform)
{
    // Every face is checked before any output, so a run that can't be embedded makes the call
    // return false with the sheet unchanged.
    for (const QGlyphRun &run : runs) {
        if (faceFor(run.rawFont()) < 0)
            return false;
    }
    if (!m_sheetOpen)
        newSheet();
    for (const QGlyphRun &run : runs) {
        const int faceIndex = faceFor(run.rawFont());
        Face &face = m_faces[faceIndex];
        const double size = face.raw.pixelSize();
        if (size <= 0)
            continue;
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        const qsizetype count = std::min(glyphs.size(), positions.size());
        for (qsizetype i = 0; i < count; ++i) {
            const quint32 code = codeFor(face, faceIndex, glyphs[i]);
            const int slot = static_cast<int>(code >> 8);
            const QPointF at = positions[i];
            // A string continues while glyphs share slot, size and baseline; the first glyph's
            // position becomes the reference for later shifts.
            if (i == 0 || slot != m_currentSlot || size != m_currentSize ||
                at.y() != m_textOrigin.y()) {
                // A new string: in its font, from where its first glyph stands. The next line
                // in the same place moves from the last one (Td), anything else is placed anew.
                closeText();
                if (slot != m_currentSlot || size != m_currentSize) {
                    m_content += m_slots[slot].resourceName + ' ';
                    appendNumber(m_content, size);
                    m_content += " Tf\n";
                    m_currentSlot = slot;
                    m_currentSize = size;
                }
                if (m_lineSet && transform == m_lineTransform) {
                    // Td moves from the last line's start in the run's own coordinates, because Tm
                    // already holds the transform's scale. The y value is negated because that
                    // matrix flips the axis back.
                    appendNumber(m_content, at.x() - m_lineOrigin.x(), 6);
                    m_content += ' ';
                    appendNumber(m_content, m_lineOrigin.y() - at.y(), 6);
                    m_content += " Td\n[(";
                } else {
                    // m11 is taken as the scale, and -scale turns the glyphs upright against the
                    // base matrix's flip. The translation comes from mapping the glyph's position.
                    const double scale = transform.m11();
                    const QPointF device = transform.map(at);
                    appendNumber(m_content, scale, 6);
                    m_content += " 0 0 ";
                    appendNumber(m_content, -scale, 6);
                    m_content += ' ';
                    appendNumber(m_content, device.x());
                    m_content += ' ';
                    appendNumber(m_content, device.y());
                    m_content += " Tm\n[(";
                }
                m_lineSet = true;
                m_lineTransform = transform;
                m_lineOrigin = at;
                m_textOrigin = at;
                m_textOpen = true;
                m_pen = 0;
            }
            // TJ numbers are thousandths of the font size, and a positive one moves left. E.g. at
            // size 10 with the pen at 20.0 and the glyph at 20.5, the shift is round(-0.5 * 100) =
            // -50, and the pen moves to 20.5, where the layout put the glyph.
            const double shift = std::round((m_pen - (at.x() - m_textOrigin.x())) * 1000 / size);
            if (shift != 0) {
                m_content += ')';
                appendNumber(m_content, shift);
                m_content += '(';
                m_pen -= shift * size / 1000;
            }
            // The code byte goes into the string as it is, because slotCodes leaves out every byte
            // that would need escaping.
            m_content += char(code & 0xFF);
            // Advances the pen by the width codeFor stored; a glyph index past the font uses glyph
            // 0's width, as codeFor does.
            m_pen += face.widths[glyphs[i] < face.widths.size() ? glyphs[i] : 0] * size / 1000;
        }
    }
    // Each call ends with its string closed, while the text object stays open.
    closeText();
    return true;
}

void PlainPdf::endSheet()
{
    closeText();
    m_content += "ET\n";
    // Reserves two numbers: the page and its content stream, and the stream is written first.
    const int page = reserveObjects(2);
    writeStream(page + 1, QByteArray(), m_content);
    beginObject(page);
    m_out += "<< /Type /Page /Parent " + ref(kPageTree) + " /Resources " + ref(kResources) +
             " /MediaBox " + m_mediaBox + " /Contents " + ref(page + 1) + " >>\nendobj\n";
    // Pages are kept in drawing order for the page tree's /Kids.
    m_pages.push_back(page);
    m_content.resize(0);
    m_sheetOpen = false;
}

void PlainPdf::writeFace(const Face &face)
{
    const QRawFont &raw = face.raw;
    const QByteArray name = '/' + postScriptName(raw);
    const QByteArray head = raw.fontTable("head");
    const QByteArray hhea = raw.fontTable("hhea");
    // Units per em sit at byte 18 of head; the value is at least 1 so the division holds. Values
    // are scaled to the 1000-unit glyph space.
    const double unitsPerEm = std::max<int>(1, u16(head, 18));
    const auto units = [&](int value) {
        QByteArray out;
        appendNumber(out, std::round(value * 1000 / unitsPerEm));
        return out;
    };
    const QByteArray post = raw.fontTable("post");
    QByteArray italicAngle;
    // The post table's italic angle is a 16.16 fixed-point number at byte 4.
    appendNumber(italicAngle, static_cast<qint32>(u32(post, 4)) / 65536.0, 2);
    beginObject(face.descriptor);
    // FontBBox comes from head's xMin, yMin, xMax and yMax at bytes 36 to 42. Ascent and Descent
    // come from hhea at bytes 4 and 6, and the ascent also serves as CapHeight. Flags 4 marks the
    // font as symbolic.
    m_out += "<< /Type /FontDescriptor /FontName " + name + " /Flags 4 /FontBBox [" +
             units(s16(head, 36)) + ' ' + units(s16(head, 38)) + ' ' + units(s16(head, 40)) + ' ' +
             units(s16(head, 42)) + "] /ItalicAngle " + italicAngle + " /Ascent " +
             units(s16(hhea, 4)) + " /Descent " + units(s16(hhea, 6)) + " /CapHeight " +
             units(s16(hhea, 4)) + " /StemV 80 /FontFile2 " + ref(face.descriptor + 1) +
             " >>\nendobj\n";
    // face.used is complete only now, after all drawing. /Length1 is the font file's size before
    // compression.
    const QByteArray file = subsetFont(raw, face.used);
    writeStream(face.descriptor + 1, " /Length1 " + QByteArray::number(file.size()), file);
}

void PlainPdf::writeSlot(const Slot &slot)
{
    const Face &face = m_faces[slot.face];
    const QByteArray name = '/' + postScriptName(face.raw);
    const int first = slot.firstObject;
    beginObject(first);
    m_out += "<< /Type /Font /Subtype /Type0 /BaseFont " + name + " /Encoding " + ref(first + 2) +
             " /DescendantFonts [" + ref(first + 1) + "] /ToUnicode " + ref(first + 3) +
             " >>\nendobj\n";

    std::vector<std::pair<quint32, quint32>> cids;
    std::vector<std::pair<quint32, quint32>> characters;
    // The glyph-to-character map covers all of the face's used glyphs and is computed again for
    // each slot.
    const std::map<quint32, char16_t> glyphChars = glyphCharacters(face.raw, face.used);
    std::map<quint32, double> widths;
    // The i-th glyph of a slot has code slotCodes()[i], matching what codeFor gave it.
    for (size_t i = 0; i < slot.glyphs.size(); ++i) {
        const quint32 glyph = slot.glyphs[i];
        const quint32 code = slotCodes()[i];
        cids.emplace_back(code, glyph);
        widths[glyph] = face.widths[glyph];
        const auto character = glyphChars.find(glyph);
        if (character != glyphChars.end())
            characters.emplace_back(code, character->second);
    }
    std::sort(cids.begin(), cids.end());
    std::sort(characters.begin(), characters.end());
    QByteArray w = "[";
    // Widths are grouped into runs of consecutive glyph numbers. E.g. glyphs 3, 4 and 9 with
    // widths 500, 600 and 250 give [3 [500 600 ] 9 [250 ] ].
    for (auto it = widths.begin(); it != widths.end();) {
        w += QByteArray::number(it->first) + " [";
        quint32 next = it->first;
        for (; it != widths.end() && it->first == next; ++it, ++next) {
            appendNumber(w, it->second, 3);
            w += ' ';
        }
        w += "] ";
    }
    w += ']';
    beginObject(first + 1);
    // CIDToGIDMap /Identity makes each CID the glyph index itself, so the encoding CMap maps each
    // byte code straight to its glyph.
    m_out += "<< /Type /Font /Subtype /CIDFontType2 /BaseFont " + name +
             " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
             " /FontDescriptor " +
             ref(face.descriptor) + " /CIDToGIDMap /Identity /W " + w + " >>\nendobj\n";
    // The CMap name comes from the resource name without its slash, so each slot's name differs.
    const QByteArray cmapName = "Paginor" + slot.resourceName.mid(1);
    writeStream(first + 2,
                " /Type /CMap /CMapName /" + cmapName +
                    " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>",
                codeMap(cmapName, false, cids));
    // The ToUnicode map lists only glyphs whose character was found; other glyphs can't be copied
    // as text.
    writeStream(first + 3, QByteArray(), codeMap("Adobe-Identity-UCS", true, characters));
}

QByteArray PlainPdf::finish()
{
    // Closes an open sheet, and gives a document with no pages one empty sheet, so the page tree
    // is never empty.
    if (m_sheetOpen || m_pages.empty()) {
        if (!m_sheetOpen)
            newSheet();
        endSheet();
    }
    // Fonts are written only now, once every glyph that was used is known.
    for (const Face &face : m_faces)
        writeFace(face);
    QByteArray fonts;
    // A single resource dictionary lists every slot and is shared by all pages.
    for (const Slot &slot : m_slots) {
        writeSlot(slot);
        fonts += slot.resourceName + ' ' + ref(slot.firstObject) + ' ';
    }
    beginObject(kResources);
    m_out += "<< /Font << " + fonts + ">> >>\nendobj\n";
    QByteArray kids;
    for (const int page : m_pages)
        kids += ref(page) + ' ';
    beginObject(kPageTree);
    m_out += "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(m_pages.size()) +
             " >>\nendobj\n";
    beginObject(kCatalog);
    m_out += "<< /Type /Catalog /Pages " + ref(kPageTree) + " >>\nendobj\n";
    beginObject(kInfo);
    m_out +=
        "<< /Title " + textString(m_title) + " /Creator " + textString(m_creator) +
        " /CreationDate (D:" + m_created.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() +
        "Z) >>\nendobj\n";

    const qsizetype xref = m_out.size();
    // One subsection starting at 0: the free head entry, then every number in order. Each number
    // reserved for faces, slots and sheets has been written by this point.
    m_out += "xref\n0 " + QByteArray::number(m_offsets.size()) + "\n0000000000 65535 f \n";
    for (size_t n = 1; n < m_offsets.size(); ++n)
        m_out += QByteArray::number(m_offsets[n]).rightJustified(10, '0') + " 00000 n \n";
    m_out += "trailer\n<< /Size " + QByteArray::number(m_offsets.size()) + " /Root " +
             ref(kCatalog) + " /Info " + ref(kInfo) + " >>\nstartxref\n" +
             QByteArray::number(xref) + "\n%%EOF\n";
    // m_out is moved out, so finish is called once and the writer holds no output afterwards.
    return std::move(m_out);
}
