#include "documents/opensave.h"

#include "documents/documentkind.h"
#include "editing/showcaret.h"
#include "host/richtextbox.h"
#include "host/rtf/rtfwriter.h"
#include "host/textcodec.h"

#include <QFile>
#include <QFileInfo>
#include <QTextCursor>
#include <QTextDocument>
#include <memory>

OpenedDocument openDocumentInto(RichTextBox &box, AppState &state, const QString &path)
{
    OpenedDocument result;
    RichTextBox::EditGroup group(box);
    const bool rich = holdsRtfSource(path);
    if (rich) {
        if (!QFileInfo(path).isFile() || !box.LoadFile(path, RichTextBox::kRtf))
            return result;
        state.WorkText = box.Text();
    } else {
        QFile file(path);
        if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
            return result;
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return result;
        host::DecodedText decoded = host::decodeText(bytes);
        state.WorkText = std::move(decoded.text);
        box.SetFileForm(decoded.form);
    }
    result.read = true;
    result.rich = rich;
    result.sidecar = ReadSidecar(state, state.WorkText);
    if (!rich || result.sidecar.failed) {
        // A damaged sidecar leaves the text read so far, as plain text.
        box.SetText(state.WorkText);
    } else if (result.sidecar.length > 0) {
        int32_t at = static_cast<int32_t>(state.WorkText.size());
        ShowCaretAt(box, at);
        box.SetSelLength(box.TextLength() - at);
        box.SetSelText(QString());
    }
    box.SetSelStart(0);
    return result;
}

bool writeDocument(RichTextBox &box, const QString &path, bool rich, const QString &sidecar)
{
    const QString text = box.Text();
    const qsizetype at = sidecarInsertionPoint(text);
    if (rich) {
        if (sidecar.isEmpty())
            return host::writeFileAtomically(path, rtf::writeRtf(*box.document()));
        // The sidecar goes into a copy, so the editor's text and history stay as they are.
        std::unique_ptr<QTextDocument> copy(box.document()->clone());
        QTextCursor c(copy.get());
        c.setPosition(box.textToDocPos(static_cast<int32_t>(at)));
        c.insertText(sidecar);
        return host::writeFileAtomically(path, rtf::writeRtf(*copy));
    }
    host::TextFileForm form = box.FileForm();
    const QByteArray bytes =
        host::encodeText(sidecar.isEmpty() ? text : QString(text).insert(at, sidecar), form);
    if (!host::writeFileAtomically(path, bytes))
        return false;
    box.SetFileForm(form);
    return true;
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
    QString title = lf < 0 ? text : text.left(lf);
    if (title.size() > 50)
        return title.left(50) + QStringLiteral(" ...");
    if (title.size() < 30)
        title += QString(30 - title.size(), u' ');
    return title;
}

QString folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.left(slash + 1);
}
