#include "documents/documentkind.h"

#include "host/richtextbox.h"
#include "host/rtf/rtfreader.h"

#include <QFile>
#include <QFileInfo>

bool isRichTextName(const QString &path)
{
    return path.endsWith(QStringLiteral(".rtf"), Qt::CaseInsensitive);
}

bool holdsRtfSource(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return rtf::isRtfSource(file.read(4096));
}

LoadedAs loadDocumentFile(RichTextBox &box, const QString &path)
{
    if (!QFileInfo(path).isFile())
        return LoadedAs::Nothing;
    const bool rtf = holdsRtfSource(path);
    if (!box.LoadFile(path, rtf ? RichTextBox::kRtf : RichTextBox::kPlainText))
        return LoadedAs::Nothing;
    return rtf ? LoadedAs::RichText : LoadedAs::PlainText;
}

bool saveDocumentFile(RichTextBox &box, const QString &path)
{
    return box.SaveFile(path, isRichTextName(path) ? RichTextBox::kRtf : RichTextBox::kPlainText);
}
