#include "documents/batchsidecar.h"
#include "book/batchpaginate.h"
#include "documents/documentkind.h"
#include "editing/batchedit.h"
#include "host/richtextbox.h"

#include <QApplication>
#include <QTextStream>

#include <cstdio>

// paginor-batch: the program's engine without windows, for scripts and measurements.

namespace {

const char *kUsage =
    "Uso: paginor-batch COMANDO [OPZIONI] FILE...\n"
    "\n"
    "Esegue i comandi di Paginor senza finestre.\n"
    "\n"
    "Comandi:\n"
    "  convert IN OUT   legge IN come l'editor apre un documento e lo salva in OUT,\n"
    "                   come RTF se il nome di OUT finisce in .rtf, come testo altrimenti\n"
    "  paginate [--lines N] [--font NOME] [--size N] [--bold|--no-bold] [--width TWIPS]\n"
    "           [--pages] FILE\n"
    "                   impagina FILE come il libro e stampa in JSON le fini pagina\n"
    "                   (con --pages anche il testo di ogni pagina)\n"
    "  edit VOCE [--answer TESTO] [--yes|--no] IN [-o OUT]  applica a IN la voce VOCE (0-13) del menu Edit\n"
    "  sidecar FILE     legge FILE come \"Apri\" e stampa in JSON i riferimenti\n"
    "                   delle pagine e l'indice salvati in fondo al documento\n"
    "\n"
    "Opzioni:\n"
    "  --help           mostra questo aiuto\n";

int fail(const QString &line, int status = 1)
{
    QTextStream(stderr) << line << '\n';
    return status;
}

int convert(const QStringList &args)
{
    if (args.size() != 2)
        return fail(QStringLiteral("Uso: paginor-batch convert IN OUT"), 2);
    RichTextBox box;
    if (loadDocumentFile(box, args[0]) == LoadedAs::Nothing)
        return fail(QStringLiteral("Impossibile leggere il file ") + args[0]);
    if (!saveDocumentFile(box, args[1]))
        return fail(QStringLiteral("Impossibile scrivere il file ") + args[1]);
    return 0;
}

// Scripts read standard error for the one line that says what failed; Qt's own notices
// (a missing XDG_RUNTIME_DIR and the like) would only get in the way.
void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        QTextStream(stderr) << message << '\n';
}

} // namespace

int main(int argc, char *argv[])
{
    qInstallMessageHandler(quietMessages);
    // The engine lays text out with real fonts but never shows a window.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty() || args.first() == QLatin1String("--help") ||
        args.first() == QLatin1String("-h")) {
        std::fputs(kUsage, args.isEmpty() ? stderr : stdout);
        return args.isEmpty() ? 2 : 0;
    }
    const QString command = args.first();
    if (command == QLatin1String("edit"))
        return runBatchEdit(args.mid(1));
    if (command == QLatin1String("convert"))
        return convert(args.mid(1));
    if (command == QLatin1String("paginate"))
        return runBatchPaginate(args.mid(1));
    if (command == QLatin1String("sidecar"))
        return runBatchSidecar(args.mid(1));
    return fail(QStringLiteral("Comando sconosciuto: ") + command, 2);
}
