#include "core/appstate.h"
#include "core/form1.h"
#include "host/qthostservices.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Paginor"));
    QApplication::setApplicationVersion(QStringLiteral(PAGINOR_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("paginor"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/paginor.svg")));

    // Qt's own dialogs speak Italian, as the rest of the program does.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Italian), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);

    static AppState state;
    QtHostServices host(QApplication::arguments().mid(1));
    Form1 form(state, host);
    host.setDialogParent(&form);
    form.Load();
    form.show();
    return QApplication::exec();
}
