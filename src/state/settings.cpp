#include "state/settings.h"

#include "host/failurelog.h"
#include "host/fileio.h"
#include "host/textcodec.h"
#include "state/numbertext.h"

#include <QFile>
#include <QFileInfo>
#include <limits>

namespace {

// Far beyond twelve lines of fonts and paths: anything larger is not ours.
constexpr qint64 kMaxSettingsBytes = 64 * 1024;
// Must equal the entries in formatSettings and the lines readSettings asks for;
// settingsDefaultedMessage compares the defaulted count against it.
constexpr int kLines = 12;

// Appends the blank that the file format puts after every number.
QString numberLine(int64_t value)
{
    return numberWithSign(value) + u' ';
}

// The file's lines one by one: each value is taken from its line, or the line's default is kept
// and the line noted.
class LineReader {
public:
    // Holds references, so it must not outlive the lines or the SettingsRead it fills.
    LineReader(const QStringList &lines, SettingsRead &read) : m_lines(lines), m_read(read) {}

    // Without a range, the bounds are the field type's own. An int16_t line holding 40000
    // therefore takes its default.
    template <typename T>
    void number(int line, T &out, int64_t min = std::numeric_limits<T>::min(),
                int64_t max = std::numeric_limits<T>::max())
    {
        // has() is checked first, so a line past the file's end is never indexed and counts as
        // defaulted.
        const auto v = has(line) ? parseWholeNumber(m_lines[line - 1], min, max) : std::nullopt;
        if (v)
            out = static_cast<T>(*v);
        else
            m_read.defaultedLines.push_back(line);
    }
    // A size or a line count the windows cannot work with is as damaged as a line that is no
    // number.
    template <typename T> void number(int line, T &out, ValueRange range)
    {
        number(line, out, range.min, range.max);
    }
    // An empty font name is treated like a missing line.
    void fontName(int line, QString &out)
    {
        if (has(line) && !m_lines[line - 1].isEmpty())
            out = m_lines[line - 1];
        else
            m_read.defaultedLines.push_back(line);
    }
    // Unlike a font name, an empty line is kept as a value, so an empty document or library path
    // survives a round trip.
    void text(int line, QString &out)
    {
        if (has(line))
            out = m_lines[line - 1];
        else
            m_read.defaultedLines.push_back(line);
    }

private:
    bool has(int line) const { return line <= m_lines.size(); }

    const QStringList &m_lines;
    SettingsRead &m_read;
};

// The file's text, or nothing when it cannot be a settings file.
std::optional<QString> settingsText(const QByteArray &bytes)
{
    // LoadSettings reads one byte beyond the limit, so an oversized file shows up here and is
    // rejected whole.
    if (bytes.size() > kMaxSettingsBytes || bytes.contains('\0'))
        return std::nullopt;
    // UTF-8, but the two paths keep bytes that are no UTF-8 (see host::decodeFileName).
    return host::decodeFileName(bytes);
}

} // namespace

QString settingsPath(const AppState &state)
{
    return state.folders.settingsDir + QLatin1String(kSettingsFileName);
}

SettingsRead readSettings(const QByteArray &bytes, const SettingsValues &defaults)
{
    // Starts from the defaults; a field changes only when its line is valid.
    SettingsRead read{defaults, {}};
    const std::optional<QString> text = settingsText(bytes);
    QStringList lines;
    if (text) {
        lines = host::normalizeLineEnds(*text).split(QStringLiteral("\r\n"));
        // "a\r\nb\r\n" splits into "a", "b", "". Dropping the empty tail keeps a well-formed file
        // at exactly twelve lines.
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast(); // what follows the last line end is no line
    }
    SettingsValues &v = read.values;
    // When the text was rejected, lines is empty and all twelve lines are recorded as defaulted.
    LineReader line(lines, read);
    line.fontName(1, v.textFontName);
    line.number(2, v.textFontSize, StoredSettings::kTextFontSizeRange);
    line.number(3, v.textFontBold);
    line.number(4, v.textBackColor);
    line.number(5, v.textForeColor);
    line.number(6, v.readColor);
    line.fontName(7, v.bookFontName);
    line.number(8, v.bookFontSize, StoredSettings::kBookFontSizeRange);
    line.number(9, v.bookFontBold);
    line.number(10, v.linesPerPage, StoredSettings::kLinesPerPageRange);
    line.text(11, v.lastDocument);
    line.text(12, v.libraryDir);
    return read;
}

std::optional<SettingsValues> parseSettings(const QByteArray &bytes)
{
    // The defaults never reach the caller: any defaulted line makes the result nothing.
    SettingsRead read = readSettings(bytes, defaultSettings(0));
    if (!read.complete())
        return std::nullopt;
    return read.values;
}

QByteArray formatSettings(const SettingsValues &v)
{
    // The order here defines the line numbers readSettings reads back.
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
    // The counterpart of host::decodeFileName in settingsText, so paths written out read back
    // unchanged.
    return host::encodeFileName(out);
}

SettingsValues settingsFromState(const AppState &s)
{
    SettingsValues v;
    v.textFontName = s.settings.textFontName;
    v.textFontSize = s.settings.textFontSize;
    // Stored as a number; applySettings turns any nonzero value back into true.
    v.textFontBold = flag(s.settings.textFontBold);
    v.textBackColor = s.settings.textBackColor;
    v.textForeColor = s.settings.textForeColor;
    v.readColor = s.settings.readColor;
    v.bookFontName = s.settings.bookFontName;
    v.bookFontSize = s.settings.bookFontSize;
    v.bookFontBold = flag(s.settings.bookFontBold);
    v.linesPerPage = s.settings.linesPerPage;
    return v;
}

void applySettings(AppState &s, const SettingsValues &v)
{
    s.settings.textFontName = v.textFontName;
    s.settings.textFontSize = v.textFontSize;
    s.settings.textFontBold = v.textFontBold != 0;
    s.settings.textBackColor = v.textBackColor;
    s.settings.textForeColor = v.textForeColor;
    s.settings.readColor = v.readColor;
    s.settings.bookFontName = v.bookFontName;
    s.settings.bookFontSize = v.bookFontSize;
    s.settings.bookFontBold = v.bookFontBold != 0;
    s.settings.linesPerPage = v.linesPerPage;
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

LoadedSettings LoadSettings(const AppState &state, const SettingsValues &defaults)
{
    // Missing and Unreadable return the defaults with no defaulted lines recorded.
    LoadedSettings loaded{SettingsFile::Read, {defaults, {}}};
    QFile file(settingsPath(state));
    if (!file.exists()) {
        loaded.file = SettingsFile::Missing;
        return loaded;
    }
    // A folder standing where the file should be counts as unreadable, even when opening it
    // succeeds.
    if (!file.open(QIODevice::ReadOnly) || QFileInfo(file).isDir()) {
        qCWarning(lcFailures, "settings file %s cannot be read: the defaults hold",
                  qUtf8Printable(file.fileName()));
        loaded.file = SettingsFile::Unreadable;
        return loaded;
    }
    loaded.read = readSettings(file.read(kMaxSettingsBytes + 1), defaults);
    return loaded;
}

bool SaveSettings(const AppState &state)
{
    SettingsValues v = settingsFromState(state);
    v.lastDocument = state.document.path;
    v.libraryDir = state.folders.libraryDir;
    const QString path = settingsPath(state);
    // The write is atomic, so a failure leaves the previous file in place.
    if (host::writeFileAtomically(path, formatSettings(v)))
        return true;
    qCWarning(lcFailures, "settings file %s not written", qUtf8Printable(path));
    return false;
}

QString settingsDefaultedMessage(const AppState &state, const LoadedSettings &loaded)
{
    const QString path = settingsPath(state);
    if (loaded.file == SettingsFile::Unreadable)
        return QStringLiteral("Il file ") + path +
               QStringLiteral(" non si può leggere: valgono le opzioni predefinite.");
    const std::vector<int> &lines = loaded.read.defaultedLines;
    // All twelve lines defaulted means the file held nothing usable.
    if (lines.size() == kLines)
        return QStringLiteral("Il file ") + path +
               QStringLiteral(" non contiene opzioni valide: valgono quelle predefinite.");
    QStringList numbers;
    for (int line : lines)
        numbers += QString::number(line);
    return QStringLiteral("Nel file ") + path +
           (lines.size() == 1 ? QStringLiteral(" la riga ") + numbers.first() +
                                    QStringLiteral(" manca o non ha un valore valido: per "
                                                   "quell'opzione vale il valore predefinito.")
                              : QStringLiteral(" le righe ") + numbers.join(QStringLiteral(", ")) +
                                    QStringLiteral(" mancano o non hanno un valore valido: "
                                                   "per quelle opzioni valgono i valori "
                                                   "predefiniti."));
}

QString settingsNotSavedMessage(const AppState &state)
{
    return QStringLiteral("Le opzioni non sono state salvate: il file ") + settingsPath(state) +
           QStringLiteral(" non si può scrivere.");
}
