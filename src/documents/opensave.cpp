#include "documents/opensave.h"

#include "editing/showcaret.h"
#include "host/richtextbox.h"
#include "host/rtf/rtfreader.h"
#include "host/rtf/rtfwriter.h"
#include "state/sessionstate.h"
#include "state/settings.h"

#include <QTextCursor>
#include <QTextDocument>
#include <memory>

std::optional<DocumentFile> readDocumentFile(const QString &path)
{
    return readDocumentFile(host::encodeFileName(path));
}

namespace {

// RTF source and zip archives (which may be e-books) are kept as bytes when read.
bool isRawDocument(QByteArrayView bytes)
{
    return rtf::isRtfSource(bytes) || epub::looksLikeZip(bytes);
}

// The e-book of bytes; a file named as one that is no zip archive is a damaged one.
epub::ReadResult readEbook(QByteArrayView bytes)
{
    if (epub::looksLikeZip(bytes))
        return epub::readEpub(bytes);
    return {std::nullopt, epub::Problem::Damaged, QStringLiteral("non è un archivio zip")};
}

} // namespace

std::optional<DocumentFile> readDocumentFile(const QByteArray &nativeName)
{
    std::optional<host::FileStamp> stamp = host::fileStamp(nativeName);
    std::optional<host::TextFile> read = host::readTextFile(nativeName, isRawDocument);
    if (!read)
        return std::nullopt;
    DocumentFile file;
    file.stamp = stamp;
    if (epub::isEpubName(host::decodeFileName(nativeName)) ||
        (read->raw && epub::hasEpubSignature(read->bytes))) {
        file.ebook = readEbook(read->bytes);
        file.rich = true;
        return file;
    }
    if (read->raw && !rtf::isRtfSource(read->bytes)) {
        // A zip archive that is no e-book is read as any other file that is not RTF.
        read->decoded = host::decodeText(read->bytes);
        read->raw = false;
        read->bytes.clear();
    }
    file.rich = read->raw;
    file.rtfSource = std::move(read->bytes);
    file.plain = std::move(read->decoded);
    return file;
}

DocumentFile documentFromBytes(QByteArray bytes)
{
    DocumentFile file;
    if (epub::hasEpubSignature(bytes)) {
        file.ebook = epub::readEpub(bytes);
        file.rich = true;
        return file;
    }
    file.rich = rtf::isRtfSource(bytes);
    if (file.rich)
        file.rtfSource = std::move(bytes);
    else
        file.plain = host::decodeText(bytes);
    return file;
}

namespace {

// An e-book as rich text in the editor's font; it carries no sidecar.
OpenedDocument loadEbookInto(RichTextBox &box, AppState &state, DocumentFile &&file)
{
    OpenedDocument result;
    if (file.refused())
        return result;
    const SettingsValues defaults = defaultSettings(0);
    const QString font =
        state.settings.textFontName.isEmpty() ? defaults.textFontName : state.settings.textFontName;
    const int points = StoredSettings::kTextFontSizeRange.holds(state.settings.textFontSize)
                           ? state.settings.textFontSize
                           : defaults.textFontSize;
    {
        RichTextBox::EditGroup group(box);
        box.SetTextRTF(QString::fromLatin1(epub::toRtf(*file.ebook->book, font, points)));
        box.SetFileForm({});
        box.SetSelStart(0);
    }
    state.editor.workText = box.Text();
    result.read = true;
    result.rich = true;
    result.stamp = file.stamp;
    result.ebookTitle = file.ebook->book->title;
    return result;
}

} // namespace

OpenedDocument loadDocumentInto(RichTextBox &box, AppState &state, DocumentFile &&file)
{
    if (file.ebook)
        return loadEbookInto(box, state, std::move(file));
    OpenedDocument result;
    RichTextBox::EditGroup group(box);
    if (file.rich) {
        // RTF source is bytes below 256, which Latin-1 carries through unchanged.
        box.SetTextRTF(QString::fromLatin1(file.rtfSource));
        file.rtfSource.clear();
        box.SetFileForm({});
        state.editor.workText = box.Text();
    } else {
        state.editor.workText = std::move(file.plain.text);
        box.SetFileForm(file.plain.form);
    }
    result.read = true;
    result.rich = file.rich;
    result.stamp = file.stamp;
    result.sidecar = ReadSidecar(state, state.editor.workText);
    if (!file.rich || result.sidecar.failed) {
        // A damaged sidecar leaves the text read so far, as plain text.
        box.SetText(state.editor.workText);
    } else if (result.sidecar.length > 0) {
        int32_t at = static_cast<int32_t>(state.editor.workText.size());
        ShowCaretAt(box, at);
        box.SetSelLength(box.TextLength() - at);
        box.SetSelText(QString());
    }
    box.SetSelStart(0);
    return result;
}

OpenedDocument openDocumentInto(RichTextBox &box, AppState &state, const QString &path)
{
    std::optional<DocumentFile> file = readDocumentFile(path);
    if (!file)
        return {};
    return loadDocumentInto(box, state, std::move(*file));
}

QByteArray plainDocumentBytes(const QString &text, const QString &sidecar, host::TextFileForm &form)
{
    const qsizetype at = sidecar.isEmpty() ? text.size() : sidecarInsertionPoint(text);
    const QStringView whole(text);
    return host::encodeText({whole.first(at), sidecar, whole.sliced(at)}, form);
}

QByteArray documentBytes(RichTextBox &box, bool rich, const QString &sidecar,
                         host::TextFileForm &form)
{
    form = box.FileForm();
    if (!rich)
        return plainDocumentBytes(box.Text(), sidecar, form);
    if (sidecar.isEmpty())
        return rtf::writeRtf(*box.document());
    // The sidecar goes into a copy, so the editor's text and history stay as they are.
    std::unique_ptr<QTextDocument> copy(box.document()->clone());
    QTextCursor c(copy.get());
    c.setPosition(box.textToDocPos(static_cast<int32_t>(sidecarInsertionPoint(box.Text()))));
    c.insertText(sidecar);
    return rtf::writeRtf(*copy);
}

namespace {

// The parts of a text with piece inserted after its first at units.
std::vector<QStringView> withInserted(const std::vector<QStringView> &parts, qsizetype at,
                                      QStringView piece)
{
    std::vector<QStringView> out;
    out.reserve(parts.size() + 2);
    bool inserted = false;
    for (const QStringView part : parts) {
        if (!inserted && at <= part.size()) {
            out.push_back(part.first(at));
            out.push_back(piece);
            out.push_back(part.sliced(at));
            inserted = true;
        } else {
            out.push_back(part);
            at -= part.size();
        }
    }
    if (!inserted)
        out.push_back(piece);
    return out;
}

// Whether the parts, one after the other, end with CR LF.
bool endsWithCrLf(const std::vector<QStringView> &parts)
{
    QString tail;
    for (auto p = parts.rbegin(); p != parts.rend() && tail.size() < 2; ++p)
        tail.prepend(p->last(std::min<qsizetype>(p->size(), 2 - tail.size())));
    return tail == u"\r\n";
}

} // namespace

host::WriteResult writeDocument(RichTextBox &box, const QString &path, bool rich,
                                const QString &sidecar, host::FileStamp *written)
{
    host::TextFileForm form;
    if (rich)
        return host::replaceFile(path, documentBytes(box, rich, sidecar, form), written);
    // The text is encoded from the pieces the editor keeps it in, and written as it is encoded:
    // a book is neither joined into one string nor held whole as bytes to be saved.
    const host::EditedText::Pieces text = box.TextPieces();
    std::vector<QStringView> parts = text.parts;
    if (!sidecar.isEmpty()) {
        const qsizetype size = box.TextLength();
        parts = withInserted(parts, endsWithCrLf(parts) ? size - 2 : size, sidecar);
    }
    const host::WriteResult result = host::replaceFile(
        path,
        [&](host::ByteSink &sink) {
            form = box.FileForm();
            return host::encodeTextTo(parts, form, sink);
        },
        written);
    if (result == host::WriteResult::Written)
        box.SetFileForm(form);
    return result;
}

bool changedOnDisk(const AppState &state, const QString &path)
{
    if (!state.document.file)
        return false;
    const std::optional<host::FileStamp> now = host::fileStamp(path);
    if (!now)
        return false; // gone (or out of reach): nothing there to lose
    const host::FileStamp &then = state.document.file->stamp;
    const bool sameFile = documentKey(path) == documentKey(state.document.file->path) ||
                          (now->device == then.device && now->inode == then.inode);
    return sameFile && *now != then;
}

bool isEbookFile(const QString &path)
{
    if (epub::isEpubName(path))
        return true;
    // The signature lies in the archive's first entry header, some 60 bytes in.
    constexpr qsizetype kSignatureBytes = 128;
    const std::optional<QByteArray> head = host::readFileStart(path, kSignatureBytes);
    return head && epub::hasEpubSignature(*head);
}

QString rtfSaveName(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    if (dot > slash)
        return path.left(dot + 1) + QStringLiteral("rtf");
    return path + QStringLiteral(".rtf");
}

QString documentTitle(const QString &text)
{
    const qsizetype lf = text.indexOf(u'\n');
    const qsizetype end = lf < 0 ? text.size() : lf;
    if (end > 50)
        return text.left(50) + QStringLiteral(" ...");
    QString title = text.left(end);
    if (title.size() < 30)
        title += QString(30 - title.size(), u' ');
    return title;
}

QString folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.left(slash + 1);
}
