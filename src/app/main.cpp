#include "host/qthostservices.h"
#include "state/appstate.h"
#include "windows/form1.h"

#include <QApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstring>

int main(int argc, char *argv[])
{
    // "--" ends the options: Qt reads its own (-platform, -style, ...) only before it, and every
    // argument after it is part of the document's name.
    int qtArgc = 1;
    while (qtArgc < argc && std::strcmp(argv[qtArgc], "--") != 0)
        ++qtArgc;
    QStringList names;
    for (int i = qtArgc + 1; i < argc; ++i)
        names << QFile::decodeName(argv[i]);
    QApplication app(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("Paginor"));
    QApplication::setApplicationVersion(QStringLiteral(PAGINOR_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("paginor"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/paginor.svg")));

    // Qt's own dialogs speak Italian, as the rest of the program does.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    QTranslator qtTranslators[2];
    const char *catalogues[2] = {"qtbase", "qt_help"}; // the help window's own words too
    for (int i = 0; i < 2; ++i) {
        if (qtTranslators[i].load(QLocale(QLocale::Italian), QString::fromLatin1(catalogues[i]),
                                  QStringLiteral("_"),
                                  QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QApplication::installTranslator(&qtTranslators[i]);
    }

    static AppState state;
    QtHostServices host(QApplication::arguments().mid(1) + names);
    Form1 form(state, host);
    host.setDialogParent(&form);
    form.Load();
    form.show();
    return QApplication::exec();
}
