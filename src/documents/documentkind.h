#pragma once

#include <QString>

// A document is rich text when its file name ends in ".rtf", in any case. (A folder whose name
// holds "RTF" says nothing about the file inside it.)
bool isRichTextName(const QString &path);
