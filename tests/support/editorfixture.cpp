/*
 * Test helpers that write a valid settings file with a chosen book font, and open the editor
 * window the way the program does: loaded first, then shown.
 */
#include "editorfixture.h"

#include "scriptedhost.h"
#include "windows/editorwindow.h"

#include <QFile>
#include <QTest>

void writeTestSettings(const QString &folder, const QByteArray &bookFont)
{
    QFile f(folder + QStringLiteral("Paginor.ini"));
    if (!f.open(QIODevice::WriteOnly))
        QTest::qFail("cannot write the test settings", __FILE__, __LINE__);
    f.write("Liberation Sans\r\n 10 \r\n 0 \r\n 16777215 \r\n 0 \r\n 16711680 \r\n" + bookFont +
            "\r\n 9 \r\n-1 \r\n 25 \r\n\r\n\r\n");
}

std::unique_ptr<EditorWindow> startEditor(AppState &state, ScriptedHost &host)
{
    auto form = std::make_unique<EditorWindow>(state, host);
    form->Load();
    form->show();
    return form;
}
