#include "batch/batchdocument.h"
#include "batch/batchedit.h"
#include "batch/batchindex.h"
#include "batch/batchpaginate.h"
#include "batch/batchpdf.h"
#include "batch/batchreplace.h"

#include <QTextStream>

#include <cstdio>

// paginor-batch: the program's engine without windows, for scripts and measurements.

namespace {

const char *kUsage =
    "Uso: paginor-batch COMANDO [OPZIONI] [--] FILE...\n"
    "     paginor-batch [COMANDO] --help\n"
    "     paginor-batch --version\n"
    "\n"
    "Esegue i comandi di Paginor senza finestre.\n"
    "\n"
    "Comandi:\n"
    "  convert IN OUT   legge IN come l'editor apre un documento e lo salva in OUT come "
    "\"Salva\",\n"
    "                   riferimenti delle pagine e indice compresi: come RTF se il nome di OUT\n"
    "                   finisce in .rtf, come testo altrimenti (OUT - = standard output)\n"
    "  paginate [--lines N] [--font NOME] [--size N] [--bold|--no-bold] [--width TWIPS]\n"
    "           [--pages] [--time] FILE\n"
    "                   impagina FILE come il libro e stampa in JSON le fini pagina\n"
    "                   (con --pages anche il testo di ogni pagina, con --time i secondi\n"
    "                   dell'impaginazione)\n"
    "  edit VOCE [--answer TESTO] [--yes|--no] IN [-o OUT]\n"
    "                   applica a IN la voce VOCE (0-13, o il suo nome: edit --help) del\n"
    "                   menu Edit\n"
    "  replace --find TESTO --with TESTO [--match-case] IN [-o OUT]\n"
    "                   cambia in IN ogni TESTO cercato come \"Cambia tutti\" (\\r \\n \\f \\\\\n"
    "                   stanno per CR, LF, FF e la barra inversa)\n"
    "  index (--keyword PAROLA | --form-feeds) [--lines N] [--font NOME] [--size N]\n"
    "        [--bold|--no-bold] [--width TWIPS] FILE\n"
    "                   impagina FILE e, partendo dall'indice salvato con FILE, vi aggiunge\n"
    "                   come il libro le righe con PAROLA (o quelle dopo i salti pagina);\n"
    "                   stampa in JSON l'indice intero\n"
    "  sidecar FILE     legge FILE come \"Apri\" e stampa in JSON i riferimenti\n"
    "                   delle pagine e l'indice salvati in fondo al documento\n"
    "  pdf [--lines N] [--font NOME] [--size N] [--bold|--no-bold] [--width TWIPS]\n"
    "      [--sheet a5|a4-pair] [--pages DA-A] IN OUT\n"
    "                   impagina IN come paginate e scrive in OUT il libro in PDF,\n"
    "                   una pagina per foglio A5 o due affiancate per foglio A4\n"
    "\n"
    "Il file - è lo standard input (o, come uscita, lo standard output); un file che si chiama\n"
    "- si indica con ./-. Dopo -- ogni argomento è un nome di file, anche se comincia con -.\n"
    "paginor-batch COMANDO --help mostra l'aiuto di un comando.\n"
    "\n"
    "Opzioni:\n"
    "  -h, --help       mostra questo aiuto ed esce\n"
    "  -v, --version    mostra la versione ed esce\n"
    "\n"
    "Stato d'uscita:\n"
    "  0  fatto\n"
    "  1  un file non si è potuto leggere o scrivere\n"
    "  2  argomenti sbagliati\n"
    "  3  (edit) la voce del menu Edit ha risposto con un messaggio: nulla è scritto\n";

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
    // Every argument belongs to the command, as the bytes given: Qt sees none of them, so a file
    // named -platform or -style is a file like any other, and a file name that is not UTF-8 is
    // kept whole.
    const BatchArgs args = batchArguments(argc, argv);
    if (args.isEmpty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const QByteArray &command = args.first();
    if (command == "--help" || command == "-h")
        return writeBatchOutput("-", kUsage);
    if (command == "--version" || command == "-v")
        return writeBatchOutput("-", "paginor-batch " PAGINOR_VERSION "\n");
    const BatchArgs rest = args.mid(1);
    if (command == "edit")
        return runBatchEdit(rest);
    if (command == "convert")
        return runBatchConvert(rest);
    if (command == "paginate")
        return runBatchPaginate(rest);
    if (command == "replace")
        return runBatchReplace(rest);
    if (command == "index")
        return runBatchIndex(rest);
    if (command == "sidecar")
        return runBatchSidecar(rest);
    if (command == "pdf")
        return runBatchPdf(rest);
    // The line that says what is wrong, then the usage: the help's first paragraph.
    const QByteArray usage(kUsage);
    batchFailure((command.startsWith('-') ? QStringLiteral("Opzione sconosciuta: ")
                                          : QStringLiteral("Comando sconosciuto: ")) +
                     shownName(command),
                 2);
    std::fputs(usage.left(usage.indexOf("\n\n") + 1).constData(), stderr);
    return 2;
}
