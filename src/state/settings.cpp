#include "state/settings.h"

#include "host/fileio.h"
#include "host/textcodec.h"
#include "state/vbnumber.h"

#include <QFile>
#include <limits>

namespace {

// Far beyond twelve lines of fonts and paths: anything larger is not ours.
constexpr qint64 kMaxSettingsBytes = 64 * 1024;
constexpr int kLines = 12;

QString numberLine(int64_t value)
{
    return numberWithSign(value) + u' ';
}

template <typename T>
bool readNumber(QStringView line, T &out, int64_t min = std::numeric_limits<T>::min(),
                int64_t max = std::numeric_limits<T>::max())
{
    const auto v = parseWholeNumber(line, min, max);
    if (!v)
        return false;
    out = static_cast<T>(*v);
    return true;
}

// A size or a line count the windows cannot work with is as damaged as a line that is no number.
template <typename T> bool readNumber(QStringView line, T &out, ValueRange range)
{
    return readNumber(line, out, range.min, range.max);
}

} // namespace

QString settingsPath(const AppState &state)
{
    return state.WinDir + QLatin1String(kSettingsFileName);
}

std::optional<SettingsValues> parseSettings(const QByteArray &bytes)
{
    if (bytes.size() > kMaxSettingsBytes)
        return std::nullopt;
    QString text = host::normalizeLineEnds(QString::fromUtf8(bytes));
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // what follows the last line end is no line
    if (lines.size() < kLines)
        return std::nullopt;

    SettingsValues v;
    v.textFontName = lines[0];
    v.bookFontName = lines[6];
    v.lastDocument = lines[10];
    v.libraryDir = lines[11];
    if (!readNumber(lines[1], v.textFontSize, kTextFontSizeRange) ||
        !readNumber(lines[2], v.textFontBold) || !readNumber(lines[3], v.textBackColor) ||
        !readNumber(lines[4], v.textForeColor) || !readNumber(lines[5], v.readColor) ||
        !readNumber(lines[7], v.bookFontSize, kBookFontSizeRange) ||
        !readNumber(lines[8], v.bookFontBold) ||
        !readNumber(lines[9], v.linesPerPage, kLinesPerPageRange))
        return std::nullopt;
    return v;
}

QByteArray formatSettings(const SettingsValues &v)
{
    const QString lines[kLines] = {
        v.textFontName,
        numberLine(v.textFontSize),
        numberLine(v.textFontBold),
        numberLine(v.textBackColor),
        numberLine(v.textForeColor),
        numberLine(v.readColor),
        v.bookFontName,
        numberLine(v.bookFontSize),
        numberLine(v.bookFontBold),
        numberLine(v.linesPerPage),
        v.lastDocument,
        v.libraryDir,
    };
    QString out;
    for (const QString &line : lines)
        out += line + QStringLiteral("\r\n");
    return out.toUtf8();
}

SettingsValues settingsFromState(const AppState &s)
{
    SettingsValues v;
    v.textFontName = s.TextFontName;
    v.textFontSize = s.TextFontSize;
    v.textFontBold = s.TextFontBold;
    v.textBackColor = s.TextBackColor;
    v.textForeColor = s.TextForeColor;
    v.readColor = s.ReadColor;
    v.bookFontName = s.BookFontName;
    v.bookFontSize = s.BookFontSize;
    v.bookFontBold = s.BookFontBold;
    v.linesPerPage = s.LinesPerPage;
    return v;
}

void applySettings(AppState &s, const SettingsValues &v)
{
    s.TextFontName = v.textFontName;
    s.TextFontSize = v.textFontSize;
    s.TextFontBold = v.textFontBold;
    s.TextBackColor = v.textBackColor;
    s.TextForeColor = v.textForeColor;
    s.ReadColor = v.readColor;
    s.BookFontName = v.bookFontName;
    s.BookFontSize = v.bookFontSize;
    s.BookFontBold = v.bookFontBold;
    s.LinesPerPage = v.linesPerPage;
}

SettingsValues defaultSettings(int32_t textBackColor)
{
    SettingsValues v;
    v.textFontName = QStringLiteral("Arial");
    v.textFontSize = 10;
    v.textFontBold = kFalse;
    v.textBackColor = textBackColor;
    v.textForeColor = 0;
    v.readColor = paletteColor(9);
    v.bookFontName = QStringLiteral("arial");
    v.bookFontSize = 9;
    v.bookFontBold = kTrue;
    v.linesPerPage = 25;
    return v;
}

std::optional<SettingsValues> LoadSettings(const AppState &state)
{
    QFile file(settingsPath(state));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    if (file.size() > kMaxSettingsBytes)
        return std::nullopt;
    return parseSettings(file.read(kMaxSettingsBytes + 1));
}

bool SaveSettings(const AppState &state)
{
    SettingsValues v = settingsFromState(state);
    v.lastDocument = state.DocPath;
    v.libraryDir = state.LibraryDir;
    return host::writeFileAtomically(settingsPath(state), formatSettings(v));
}
