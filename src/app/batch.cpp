#include "book/batchindex.h"
#include "book/batchpaginate.h"
#include "documents/batchdocument.h"
#include "editing/batchedit.h"
#include "editing/batchreplace.h"

#include <QFile>
#include <QTextStream>

#include <cstdio>

// paginor-batch: the program's engine without windows, for scripts and measurements.

namespace {

const char *kUsage =
    "Uso: paginor-batch COMANDO [OPZIONI] [--] FILE...\n"
    "\n"
    "Esegue i comandi di Paginor senza finestre.\n"
    "\n"
    "Comandi:\n"
    "  convert IN OUT   legge IN come l'editor apre un documento e lo salva in OUT come "
    "\"Salva\",\n"
    "                   riferimenti delle pagine e indice compresi: come RTF se il nome di OUT\n"
    "                   finisce in .rtf, come testo altrimenti (OUT - = standard output)\n"
    "  paginate [--lines N] [--font NOME] [--size N] [--bold|--no-bold] [--width TWIPS]\n"
    "           [--pages] FILE\n"
    "                   impagina FILE come il libro e stampa in JSON le fini pagina\n"
    "                   (con --pages anche il testo di ogni pagina)\n"
    "  edit VOCE [--answer TESTO] [--yes|--no] IN [-o OUT]  applica a IN la voce VOCE (0-13) del "
    "menu Edit\n"
    "  replace --find TESTO --with TESTO [--match-case] IN [-o OUT]\n"
    "                   cambia in IN ogni TESTO cercato come \"Cambia tutti\" (\\r \\n \\f \\\\\n"
    "                   stanno per CR, LF, FF e la barra inversa)\n"
    "  index (--keyword PAROLA | --form-feeds) [opzioni di paginate] FILE\n"
    "                   impagina FILE e raccoglie nell'indice le righe con PAROLA (o quelle\n"
    "                   dopo i salti pagina) come il libro; stampa in JSON le voci\n"
    "  sidecar FILE     legge FILE come \"Apri\" e stampa in JSON i riferimenti\n"
    "                   delle pagine e l'indice salvati in fondo al documento\n"
    "\n"
    "Dopo -- ogni argomento è un nome di file, anche se comincia con -.\n"
    "\n"
    "Opzioni:\n"
    "  --help           mostra questo aiuto\n";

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
    // Every argument belongs to the command: Qt sees none of them, so a file named -platform or
    // -style is a file like any other.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QFile::decodeName(argv[i]);
    if (args.isEmpty() || args.first() == QLatin1String("--help") ||
        args.first() == QLatin1String("-h")) {
        std::fputs(kUsage, args.isEmpty() ? stderr : stdout);
        return args.isEmpty() ? 2 : 0;
    }
    const QString command = args.first();
    if (command == QLatin1String("edit"))
        return runBatchEdit(args.mid(1));
    if (command == QLatin1String("convert"))
        return runBatchConvert(args.mid(1));
    if (command == QLatin1String("paginate"))
        return runBatchPaginate(args.mid(1));
    if (command == QLatin1String("replace"))
        return runBatchReplace(args.mid(1));
    if (command == QLatin1String("index"))
        return runBatchIndex(args.mid(1));
    if (command == QLatin1String("sidecar"))
        return runBatchSidecar(args.mid(1));
    return batchFailure(QStringLiteral("Comando sconosciuto: ") + command, 2);
}
