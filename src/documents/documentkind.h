#pragma once

#include <QString>

// A document is rich text when its file name ends in ".rtf", in any case. (A folder whose name
// holds "RTF" says nothing about the file inside it.) What a file holds is read from its content
// when it is opened (see opensave.h); the name decides the format a document is saved in.
bool isRichTextName(const QString &path);
