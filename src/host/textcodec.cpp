#include "host/textcodec.h"

#include <QSaveFile>

namespace host {

namespace {

// Windows-1252 bytes 0x80..0x9F; the five undefined ones map to the C1 control of the same value.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Strict UTF-8 check: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(QByteArrayView bytes, bool &hasMultiByte)
{
    hasMultiByte = false;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra;
        char32_t cp;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= n)
            return false;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char cc = p[i + k];
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if ((extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        hasMultiByte = true;
        i += extra + 1;
    }
    return true;
}

} // namespace

QString decodeWindows1252(QByteArrayView bytes)
{
    // Latin-1 is right for every byte but 0x80..0x9F, which are then looked up.
    QString out = QString::fromLatin1(bytes);
    char16_t *d = reinterpret_cast<char16_t *>(out.data());
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (d[i] >= 0x80 && d[i] < 0xA0)
            d[i] = kCp1252High[d[i] - 0x80];
    }
    return out;
}

int windows1252Byte(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (int k = 0; k < 32; ++k) {
        if (kCp1252High[k] == u)
            return 0x80 + k;
    }
    return -1;
}

QString normalizeLineEnds(const QString &text)
{
    const QChar *d = text.constData();
    const qsizetype n = text.size();
    qsizetype lone = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (d[i] == u'\r') {
            if (i + 1 < n && d[i + 1] == u'\n')
                ++i;
            else
                ++lone;
        } else if (d[i] == u'\n') {
            ++lone;
        }
    }
    if (lone == 0)
        return text;
    QString out;
    out.reserve(n + lone);
    qsizetype run = 0; // start of the text since the last line end
    for (qsizetype i = 0; i < n; ++i) {
        if (d[i] != u'\r' && d[i] != u'\n')
            continue;
        out.append(QStringView(d + run, i - run));
        out.append(QStringLiteral("\r\n"));
        if (d[i] == u'\r' && i + 1 < n && d[i + 1] == u'\n')
            ++i;
        run = i + 1;
    }
    out.append(QStringView(d + run, n - run));
    return out;
}

DecodedText decodeText(const QByteArray &bytes)
{
    DecodedText result;
    QByteArrayView body(bytes);
    bool multiByte = false;
    if (body.startsWith("\xEF\xBB\xBF")) {
        body = body.sliced(3);
        result.form.byteOrderMark = true;
    }
    if (isValidUtf8(body, multiByte) && (multiByte || result.form.byteOrderMark)) {
        result.form.encoding = TextEncoding::Utf8;
        result.text = QString::fromUtf8(body);
    } else {
        result.form.byteOrderMark = false;
        body = QByteArrayView(bytes);
        result.form.encoding = TextEncoding::Windows1252;
        result.text = decodeWindows1252(body);
    }
    result.form.lfOnly = bytes.contains('\n') && !bytes.contains('\r');
    result.text = normalizeLineEnds(result.text);
    return result;
}

QByteArray encodeText(const QString &text, TextFileForm &form)
{
    QString body = text;
    if (form.lfOnly)
        body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (form.encoding == TextEncoding::Windows1252) {
        QByteArray out(body.size(), Qt::Uninitialized);
        char *o = out.data();
        const char16_t *in = reinterpret_cast<const char16_t *>(body.constData());
        bool representable = true;
        for (qsizetype i = 0; i < body.size(); ++i) {
            const char16_t u = in[i];
            // Most characters are their own byte; only the rest need the table.
            const int b = (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) ? u : windows1252Byte(QChar(u));
            if (b < 0) {
                representable = false;
                break;
            }
            o[i] = static_cast<char>(b);
        }
        if (representable)
            return out;
        form.encoding = TextEncoding::Utf8;
        form.byteOrderMark = false;
    }
    QByteArray out = body.toUtf8();
    if (form.byteOrderMark)
        out.prepend("\xEF\xBB\xBF");
    return out;
}

bool writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace host
