#include "host/fileio.h"
#include "host/qthostservices.h"
#include "state/appstate.h"
#include "windows/editorwindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

const char *kUsage = "Uso: paginor [OPZIONI] [--] [FILE]\n"
                     "\n"
                     "Apre FILE, un testo o un documento RTF, nell'editor di Paginor.\n"
                     "\n"
                     "Opzioni:\n"
                     "  -h, --help       mostra questo aiuto ed esce\n"
                     "  -v, --version    mostra la versione ed esce\n"
                     "  --               ogni argomento che segue fa parte del nome del file,\n"
                     "                   anche se comincia con -\n"
                     "\n"
                     "Gli argomenti rimasti, uniti da uno spazio, sono il nome del documento.\n"
                     "Valgono anche le opzioni di Qt (-platform, -style, -display, ...).\n";

// Answers --help and --version, which need no window (nor a screen), with the exit status; the
// other options are Qt's own and are left to the application.
std::optional<int> answerInfoOptions(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOption(help);
    parser.addOption(version);
    parser.parse(arguments); // Qt's own options (-platform, ...) are unknown here, not wrong
    if (parser.isSet(help)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        std::fputs("paginor " PAGINOR_VERSION "\n", stdout);
        return 0;
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char *argv[])
{
    // "--" ends the options: Qt reads its own (-platform, -style, ...) only before it, and every
    // argument after it is part of the document's name.
    int qtArgc = 1;
    while (qtArgc < argc && std::strcmp(argv[qtArgc], "--") != 0)
        ++qtArgc;
    QStringList options;
    for (int i = 0; i < qtArgc; ++i)
        options << QFile::decodeName(argv[i]);
    if (const auto status = answerInfoOptions(options))
        return *status;
    // Names are taken by their bytes (host::decodeFileName): Qt's own decoding would turn a name
    // that is no UTF-8 into another name.
    QStringList names;
    for (int i = qtArgc + 1; i < argc; ++i)
        names << host::decodeFileName(argv[i]);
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

    // What Qt left before "--" (it takes its own options out of argv) is the document's name; an
    // option it did not take is a mistake.
    QStringList words;
    for (int i = 1; i < qtArgc; ++i)
        words << host::decodeFileName(argv[i]);
    for (const QString &word : words) {
        if (word.startsWith(u'-') && word.size() > 1) {
            std::fprintf(stderr,
                         "paginor: opzione sconosciuta: %s\n"
                         "Un file il cui nome comincia con - si apre con: paginor -- NOME\n",
                         host::encodeFileName(word).constData());
            return 2;
        }
    }

    static AppState state;
    QtHostServices host(words + names);
    EditorWindow form(state, host);
    host.setDialogParent(&form);
    form.Load();
    form.show();
    return QApplication::exec();
}
