/*
 * A name counts as rich text when it ends in .rtf in any case, so Nota.RTF does.
 */
#include "documents/documentkind.h"

bool isRichTextName(const QString &path)
{
    return path.endsWith(QStringLiteral(".rtf"), Qt::CaseInsensitive);
}
