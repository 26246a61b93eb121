#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

// paginor-batch: the program's engine without windows, for scripts and measurements.

namespace {

const char *kUsage =
    "Uso: paginor-batch COMANDO [OPZIONI] FILE...\n"
    "\n"
    "Esegue i comandi di Paginor senza finestre.\n"
    "\n"
    "Opzioni:\n"
    "  --help     mostra questo aiuto\n";

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty() || args.first() == QLatin1String("--help") ||
        args.first() == QLatin1String("-h")) {
        std::fputs(kUsage, args.isEmpty() ? stderr : stdout);
        return args.isEmpty() ? 2 : 0;
    }
    QTextStream(stderr) << "Comando sconosciuto: " << args.first() << '\n';
    return 2;
}
