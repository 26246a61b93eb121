/*
 * Tests the command-line tool paginor-batch as a script would use it, running it as a child
 * process and checking its exit status, standard output, standard error and the files it leaves.
 * Runs go through runProgram (batch), through QProcess when standard input or a file as standard
 * output is needed (batchWith), or through posix_spawn when file names must stay raw bytes
 * (batchBytes). Exit statuses follow the program's help: 0 done, 1 a file could not be read or
 * written, 2 wrong arguments. Data-driven tests fill their rows with placeholders such as IN, OUT
 * and FIFO, which the test replaces with paths in its own temporary folder. Tests that change the
 * current folder set it back to the system's temporary folder once the program has run, so that
 * later tests do not run inside a folder that is about to be removed.
 */
#include "host/textcodec.h"
#include "smallfilesystem.h"
#include "testfiles.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Declared by hand for posix_spawn, which needs the environment to pass on to the child; POSIX
// does not declare it in any header.
extern char **environ;

namespace {

using Run = ProgramRun;

// The default timeout is a minute; tests where a hang is the failure being checked, such as a FIFO
// opened for writing, pass 10000 so they fail sooner.
Run batch(const QStringList &args, int timeoutMs = 60000)
{
    return runProgram(QStringLiteral(PAGINOR_BATCH), args, timeoutMs);
}

// A readable corpus text, used where the input only has to be a valid text file.
const QString kPromessi = QStringLiteral(PAGINOR_CORPUS "/texts/promessi_sposi.txt");

// A short text of a few pages, with the sidecar "Salva" writes after "Sì": page ends, book
// values and an index.
QByteArray textWithSidecar(QByteArray &textAlone)
{
    // textAlone is an out parameter: it is cleared first, so the caller always gets just these 60
    // lines, each ending in CR LF.
    textAlone.clear();
    for (int line = 1; line <= 60; ++line)
        textAlone += "Riga numero " + QByteArray::number(line) + " del capitolo primo.\r\n";
    // The last CR LF is dropped and a CR LF opens the sidecar, so the sidecar begins on a line of
    // its own right after the text's last line.
    return textAlone.left(textAlone.size() - 2) +
           "\r\n* RIFERIMENTI PAGINE * 25 9 -1 0 1000 2000 0 \r\n* INDICE * \r\nInizio Pag 1\r\n"
           "Fine Pag 2\r\n\r\n";
}

QJsonObject json(const QByteArray &out)
{
    // Output that is not a JSON object gives an empty object, so a failed run shows up as missing
    // keys that compare unequal, not as a crash.
    return QJsonDocument::fromJson(out).object();
}

// Runs paginor-batch with input on its standard input and its standard output sent to the file
// outputFile (collected, when outputFile is empty).
Run batchWith(const QStringList &args, const QByteArray &input, const QString &outputFile = {})
{
    QProcess p;
    // When the output goes to a file, readAllStandardOutput below returns nothing and the test
    // reads the file instead.
    if (!outputFile.isEmpty())
        p.setStandardOutputFile(outputFile);
    p.start(QStringLiteral(PAGINOR_BATCH), args);
    p.write(input);
    // Closing the write channel gives the program end of file on standard input; without it, a
    // command reading "-" would wait until the timeout.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

// Runs paginor-batch with arguments given as bytes, in the current folder. (QProcess would pass
// them as text, so a name that is not UTF-8 could not be given.)
Run batchBytes(const QList<QByteArray> &args)
{
    // The child's standard output and error go to files in this folder and are read back once it
    // has exited; standard input is /dev/null, so a command that reads it gets end of file at
    // once.
    QTemporaryDir streams;
    const QByteArray out = QFile::encodeName(streams.filePath(QStringLiteral("out")));
    const QByteArray err = QFile::encodeName(streams.filePath(QStringLiteral("err")));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.constData(), O_WRONLY | O_CREAT, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.constData(), O_WRONLY | O_CREAT, 0600);
    // argv[0] is the program's path. The pointers in argv point into the byte arrays of all, which
    // must outlive the posix_spawn call; each QByteArray keeps its data NUL-terminated.
    QList<QByteArray> all{QByteArray(PAGINOR_BATCH)};
    all += args;
    std::vector<char *> argv;
    for (QByteArray &arg : all)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    Run run;
    // posix_spawn takes the path as given, with no PATH search, and the child inherits the current
    // folder, so relative names resolve in the folder the test chdir'd into.
    if (posix_spawn(&pid, PAGINOR_BATCH, &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        // status is set only when the child exited normally; a failed spawn or a child killed by a
        // signal leaves it at Run's default.
        if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
            run.status = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = readAll(QFile::decodeName(out));
    run.err = readAll(QFile::decodeName(err));
    return run;
}

// The names in folder, as the file system holds them.
QList<QByteArray> namesIn(const QByteArray &folder)
{
    // readdir gives names as raw bytes, which QDir would decode to text. Sorting makes the result
    // independent of readdir's order: QByteArray compares bytes unsigned, so ASCII names such as
    // "copia..." come before names starting with byte E8.
    QList<QByteArray> names;
    if (DIR *dir = ::opendir(folder.constData())) {
        while (const dirent *entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..")
                names << name;
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

QByteArray readRaw(const QByteArray &name)
{
    // The name is opened as raw bytes with ::open, and the descriptor is handed to QFile, which
    // closes it (AutoCloseHandle). A file that cannot be opened reads as empty, which differs from
    // any non-empty expected content.
    QFile f;
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || !f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return QByteArray();
    return f.readAll();
}

bool isFifo(const QString &path)
{
    // Checks that the FIFO is still a FIFO after a refused write, and not a regular file renamed
    // over it.
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

} // namespace

// paginor-batch as a script uses it.
class TestBatch : public QObject {
    Q_OBJECT
private slots:
    // Each slot ending in _data supplies the rows of the slot of the same name; QtTest runs that
    // slot once per row and reads the columns with QFETCH.
    void helpAndVersion_data();
    void helpAndVersion();
    void badArgumentsAreRefusedWithTheUsage_data();
    void badArgumentsAreRefusedWithTheUsage();
    void dashReadsStandardInput_data();
    void dashReadsStandardInput();
    void standardOutputThatCannotBeWrittenFails_data();
    void standardOutputThatCannotBeWrittenFails();
    void namesThatAreNotUtf8AreKept();
    void convertsTextToRtfAndBack();
    void convertsRtfToText();
    void reportsFilesItCannotUse_data();
    void reportsFilesItCannotUse();
    void anyNameIsAFileName();
    void dashIsStandardOutputAndOtherStreamsAreRefused();
    void fifoIsNeverOpened_data();
    void fifoIsNeverOpened();
    void sidecarTravelsThroughTheCommands();
    void utf16ConvertsByteForByte();
    void fullDiskKeepsTheOldOutput();
};

void TestBatch::helpAndVersion_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("out");
    QTest::newRow("--version") << QStringList{"--version"}
                               << QByteArray("paginor-batch " PAGINOR_VERSION "\n");
    QTest::newRow("-v") << QStringList{"-v"} << QByteArray("paginor-batch " PAGINOR_VERSION "\n");
    QTest::newRow("--help") << QStringList{"--help"}
                            << QByteArray("Uso: paginor-batch COMANDO [OPZIONI] [--] FILE...\n");
    QTest::newRow("-h") << QStringList{"-h"}
                        << QByteArray("Uso: paginor-batch COMANDO [OPZIONI] [--] FILE...\n");
    // A command's own help starts "Uso: paginor-batch <command> "; the trailing space tells it
    // apart from the general usage, whose word after the program name is COMANDO.
    for (const char *command : {"convert", "sidecar", "edit", "replace", "paginate", "index"}) {
        QTest::addRow("%s --help", command) << QStringList{QString::fromLatin1(command), "--help"}
                                            << "Uso: paginor-batch " + QByteArray(command) + ' ';
        // The help wins wherever it stands among the command's arguments.
        QTest::addRow("%s FILE -h", command)
            << QStringList{QString::fromLatin1(command), "libro.txt", "-h"}
            << "Uso: paginor-batch " + QByteArray(command) + ' ';
    }
}

void TestBatch::helpAndVersion()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, out);
    QTemporaryDir dir;
    // The program runs in an empty temporary folder holding only the two files written below.
    QVERIFY(QDir::setCurrent(dir.path()));
    // A file named like the option is not what the option means.
    writeFile(QStringLiteral("--help"), "Titolo\r\n");
    writeFile(QStringLiteral("libro.txt"), "Titolo\r\n");
    const Run r = batch(args);
    // The folder is set back before the checks, because a failed check returns at once and dir
    // then removes the folder that would still be current.
    QVERIFY(QDir::setCurrent(QDir::tempPath()));
    QCOMPARE(r.status, 0);
    QVERIFY2(r.out.startsWith(out), r.out.constData());
    QVERIFY2(r.err.isEmpty(), r.err.constData());
    // The rows of one argument are the program's own help and version; the others are a command's
    // help.
    if (args.size() > 1) // every command's help says what its exit statuses mean
        QVERIFY(r.out.contains("Stato d'uscita: 0 fatto; 1 un file non si è potuto leggere o "
                               "scrivere; 2 argomenti\nsbagliati."));
}

void TestBatch::badArgumentsAreRefusedWithTheUsage_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("line");
    // Each row gives the arguments (IN stands for the input file), the error's first line (empty
    // when only the usage is printed) and the start of the usage that follows it.
    QTest::addColumn<QByteArray>("usage");
    const QByteArray general = "Uso: paginor-batch COMANDO [OPZIONI] [--] FILE...\n";
    QTest::newRow("no command") << QStringList{} << QByteArray() << general;
    QTest::newRow("unknown command")
        << QStringList{"sfoglia", "IN"} << QByteArray("Comando sconosciuto: sfoglia") << general;
    QTest::newRow("unknown program option")
        << QStringList{"--verbose"} << QByteArray("Opzione sconosciuta: --verbose") << general;
    QTest::newRow("convert: option after the files")
        << QStringList{"convert", "IN", "--pippo"} << QByteArray("Opzione sconosciuta: --pippo")
        << QByteArray("Uso: paginor-batch convert [--] IN OUT\n");
    QTest::newRow("convert: Qt's option")
        << QStringList{"convert", "-platform", "IN", "copia.txt"}
        << QByteArray("Opzione sconosciuta: -platform") << QByteArray("Uso: paginor-batch convert");
    QTest::newRow("convert: three files")
        << QStringList{"convert", "IN", "a.txt", "b.txt"}
        << QByteArray("Servono due file: IN e OUT") << QByteArray("Uso: paginor-batch convert");
    QTest::newRow("sidecar: unknown option")
        << QStringList{"sidecar", "-x", "IN"} << QByteArray("Opzione sconosciuta: -x")
        << QByteArray("Uso: paginor-batch sidecar [--] FILE\n");
    QTest::newRow("sidecar: no file") << QStringList{"sidecar"} << QByteArray("Manca il FILE")
                                      << QByteArray("Uso: paginor-batch sidecar");
    QTest::newRow("edit: mistyped option")
        << QStringList{"edit", "3", "IN", "--answr", ","}
        << QByteArray("Opzione sconosciuta: --answr") << QByteArray("Uso: paginor-batch edit");
    QTest::newRow("edit: -o without its file")
        << QStringList{"edit", "2", "IN", "-o"} << QByteArray("Manca il valore dell'opzione -o")
        << QByteArray("Uso: paginor-batch edit");
    QTest::newRow("replace: mistyped option")
        << QStringList{"replace", "--find", "a", "--with", "b", "--matchcase", "IN"}
        << QByteArray("Opzione sconosciuta: --matchcase")
        << QByteArray("Uso: paginor-batch replace");
    QTest::newRow("paginate: value of a flag")
        << QStringList{"paginate", "--pages=1", "IN"}
        << QByteArray("L'opzione --pages non vuole un valore")
        << QByteArray("Uso: paginor-batch paginate");
    QTest::newRow("paginate: bad number")
        << QStringList{"paginate", "--lines", "0", "IN"}
        << QByteArray("Valore non valido per --lines: 0 (da 1 a 500)")
        << QByteArray("Uso: paginor-batch paginate");
    // --form-feeds is an option of index as well, while --time belongs to paginate only, so index
    // must refuse it.
    QTest::newRow("index: an option of paginate alone")
        << QStringList{"index", "--form-feeds", "--time", "IN"}
        << QByteArray("Opzione sconosciuta: --time") << QByteArray("Uso: paginor-batch index");
}

void TestBatch::badArgumentsAreRefusedWithTheUsage()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, usage);
    QTemporaryDir dir;
    QVERIFY(QDir::setCurrent(dir.path()));
    writeFile(QStringLiteral("libro.txt"), "Titolo\r\nriga\r\n");
    // IN becomes the relative name libro.txt, written just above in the current temporary folder.
    args.replaceInStrings(QStringLiteral("IN"), QStringLiteral("libro.txt"));
    const Run r = batch(args);
    // The listing is taken before leaving the folder; with Hidden, any dot-file a half-done write
    // left behind would also show up and fail the check below.
    const QStringList files =
        QDir::current().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    QVERIFY(QDir::setCurrent(QDir::tempPath()));
    QCOMPARE(r.status, 2);
    QVERIFY(r.out.isEmpty());
    // For example the "sidecar: no file" row expects "Manca il FILE\nUso: paginor-batch sidecar"
    // at the start of standard error.
    const QByteArray expected = line.isEmpty() ? usage : line + '\n' + usage;
    QVERIFY2(r.err.startsWith(expected), r.err.constData());
    QCOMPARE(files, QStringList{QStringLiteral("libro.txt")}); // nothing written
}

void TestBatch::convertsTextToRtfAndBack()
{
    QTemporaryDir dir;
    const QString source = QStringLiteral(PAGINOR_CORPUS "/texts/divina_commedia_1997_cp1252.txt");
    // The upper-case extension still has to give RTF output, as the check below shows.
    const QString rtf = dir.filePath(QStringLiteral("dc.RTF"));
    const QString back = dir.filePath(QStringLiteral("dc.txt"));
    QCOMPARE(batch({QStringLiteral("convert"), source, rtf}).status, 0);
    QVERIFY(readAll(rtf).startsWith("{\\rtf1"));
    QCOMPARE(batch({QStringLiteral("convert"), rtf, back}).status, 0);
    // Nothing lost: the same text, now UTF-8 with CR LF.
    QCOMPARE(host::decodeText(readAll(back)).text, host::decodeText(readAll(source)).text);
    // Text to text is an unchanged save: the same bytes.
    QCOMPARE(batch({QStringLiteral("convert"), source, back}).status, 0);
    // This convert overwrites dc.txt, which already exists, with a copy of the source's bytes.
    QCOMPARE(readAll(back), readAll(source));
}

void TestBatch::convertsRtfToText()
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.txt"));
    const Run r = batch({QStringLiteral("convert"),
                         QStringLiteral(PAGINOR_CORPUS "/rtf/rtfjs_pile-of-poo_source.rtf"), out});
    QCOMPARE(r.status, 0);
    // The corpus RTF holds a character outside the Basic Multilingual Plane; it must come through
    // as that single character in the UTF-8 output.
    QVERIFY(QString::fromUtf8(readAll(out)).contains(QString::fromUtf8("\U0001F4A9")));
}

void TestBatch::reportsFilesItCannotUse_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("message");
    // Read failures all start "Impossibile leggere". For write failures, "Impossibile scrivere il
    // file" is given when the file cannot be made, and "Impossibile scrivere su" when the name
    // exists but is not a regular file.
    QTest::newRow("missing input") << "/nonexistent/a.txt"
                                   << "b.txt"
                                   << "Impossibile leggere";
    QTest::newRow("input is a folder") << "/tmp"
                                       << "b.txt"
                                       << "Impossibile leggere";
    QTest::newRow("unwritable output") << kPromessi << "/nonexistent/b.rtf"
                                       << "Impossibile scrivere il file";
    QTest::newRow("output is a folder") << kPromessi << "."
                                        << "Impossibile scrivere su";
    QTest::newRow("output is a device") << kPromessi << "/dev/null"
                                        << "Impossibile scrivere su";
    QTest::newRow("output is a stream's name") << kPromessi << "/dev/stdout"
                                               << "Impossibile scrivere su";
}

void TestBatch::reportsFilesItCannotUse()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QFETCH(QString, message);
    QTemporaryDir dir;
    // QDir::filePath leaves absolute outputs such as /dev/null as they are; the "." row becomes
    // the temporary folder itself, which is a folder.
    const Run r = batch({QStringLiteral("convert"), in, QDir(dir.path()).filePath(out)});
    QCOMPARE(r.status, 1);
    // Exactly one line on standard error: the message alone, with no usage after it.
    QCOMPARE(r.err.count('\n'), 1);
    QVERIFY2(r.err.startsWith(message.toUtf8()), r.err.constData());
    QVERIFY(r.out.isEmpty());
}

void TestBatch::anyNameIsAFileName()
{
    QTemporaryDir dir;
    QVERIFY(QDir::setCurrent(dir.path()));
    const QByteArray text = "Titolo\r\nriga\r\n";
    // Each of these names is an existing file holding the same text, so an argument taken as an
    // option instead of a file name changes the result.
    for (const char *name : {"-platform", "-style", "--help", "-o", "--"})
        writeFile(QString::fromLatin1(name), text);
    // Qt's own options are not read from the arguments: after "--" these are files like any
    // other.
    QCOMPARE(batch({QStringLiteral("convert"), QStringLiteral("--"), QStringLiteral("-platform"),
                    QStringLiteral("-style")})
                 .status,
             0);
    QCOMPARE(readAll(QStringLiteral("-style")), text);
    // After "--" every argument is a file name, for every command.
    QCOMPARE(batch({QStringLiteral("convert"), QStringLiteral("--"), QStringLiteral("--help"),
                    QStringLiteral("copia.txt")})
                 .status,
             0);
    QCOMPARE(readAll(QStringLiteral("copia.txt")), text);
    // Without -o, edit writes its result to standard output; on this text, edit 2 gives the lines
    // with their CR LF removed.
    const Run edited = batch(
        {QStringLiteral("edit"), QStringLiteral("2"), QStringLiteral("--"), QStringLiteral("-o")});
    QCOMPARE(edited.status, 0);
    QCOMPARE(edited.out, QByteArray("Titoloriga"));
    // The first "--" ends the options; the second is the name of the input file.
    QCOMPARE(batch({QStringLiteral("edit"), QStringLiteral("2"), QStringLiteral("-o"),
                    QStringLiteral("tolto.txt"), QStringLiteral("--"), QStringLiteral("--")})
                 .status,
             0);
    QCOMPARE(readAll(QStringLiteral("tolto.txt")), QByteArray("Titoloriga"));
    // With one line per page, pagination of the file named --help must match that of copia.txt,
    // its copy, made just above.
    const QStringList onePerPage = {QStringLiteral("paginate"), QStringLiteral("--lines"),
                                    QStringLiteral("1")};
    const Run pages =
        batch(onePerPage + QStringList{QStringLiteral("--"), QStringLiteral("--help")});
    QCOMPARE(pages.status, 0);
    QCOMPARE(json(pages.out).value(QStringLiteral("pageEnd")),
             json(batch(onePerPage + QStringList{QStringLiteral("copia.txt")}).out)
                 .value(QStringLiteral("pageEnd")));
    QCOMPARE(
        batch({QStringLiteral("sidecar"), QStringLiteral("--"), QStringLiteral("-style")}).status,
        0);
    QVERIFY(QDir::setCurrent(QDir::tempPath()));
}

void TestBatch::dashIsStandardOutputAndOtherStreamsAreRefused()
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("log.txt"));
    // Standard output is appended to log, so whatever the run writes to it lands after what the
    // log already held.
    const auto convertInto = [&](const QString &output) {
        QProcess p;
        p.setStandardOutputFile(log, QIODevice::Append);
        p.start(QStringLiteral(PAGINOR_BATCH), {QStringLiteral("convert"), kPromessi, output});
        p.waitForFinished(60000);
        return p.exitCode();
    };
    writeFile(log, "inizio\n");
    // A rename over the file behind /dev/stdout would wipe what the log held.
    QCOMPARE(convertInto(QStringLiteral("/dev/stdout")), 1);
    QCOMPARE(readAll(log), QByteArray("inizio\n"));
    // "-" writes to standard output, so the log gains the converted text, which for text to text
    // is the source's unchanged bytes.
    QCOMPARE(convertInto(QStringLiteral("-")), 0);
    QCOMPARE(readAll(log), "inizio\n" + readAll(kPromessi));

    // A FIFO as output is refused with status 1 and left as a FIFO; the shorter timeout is there
    // because opening a FIFO for writing with no reader would block.
    const QString fifo = dir.filePath(QStringLiteral("coda"));
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    const Run r = batch({QStringLiteral("convert"), kPromessi, fifo}, 10000);
    QCOMPARE(r.status, 1);
    QVERIFY(r.err.startsWith("Impossibile scrivere su"));
    QVERIFY(isFifo(fifo));
    // /dev/null is also an output in reportsFilesItCannotUse; it must still be a character device,
    // not a regular file put in its place.
    struct stat st;
    QVERIFY(::stat("/dev/null", &st) == 0 && S_ISCHR(st.st_mode));
}

void TestBatch::dashReadsStandardInput_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("input");
    // TEXT and RTF are markers only: TEXT picks a generated text with a sidecar, RTF a corpus RTF
    // file.
    const QString text = QStringLiteral("TEXT"), rtf = QStringLiteral("RTF");
    QTest::newRow("convert to standard output") << QStringList{"convert", "-", "-"} << text;
    QTest::newRow("convert to RTF") << QStringList{"convert", "-", "OUT.rtf"} << text;
    QTest::newRow("convert RTF") << QStringList{"convert", "-", "OUT.txt"} << rtf;
    QTest::newRow("convert after --") << QStringList{"convert", "--", "-", "OUT.txt"} << text;
    QTest::newRow("sidecar") << QStringList{"sidecar", "-"} << text;
    QTest::newRow("sidecar of RTF") << QStringList{"sidecar", "-"} << rtf;
    QTest::newRow("edit") << QStringList{"edit", "2", "-"} << text;
    QTest::newRow("replace") << QStringList{"replace", "--find", "riga", "--with",
                                            "R",       "-",      "-o",   "OUT.txt"}
                             << text;
    QTest::newRow("paginate") << QStringList{"paginate", "--lines", "7", "-"} << text;
    QTest::newRow("index") << QStringList{"index", "--keyword", "numero 3", "-"} << text;
}

void TestBatch::dashReadsStandardInput()
{
    QFETCH(QStringList, args);
    QFETCH(QString, input);
    QTemporaryDir dir;
    QByteArray alone;
    const QString in = input == QLatin1String("TEXT")
                           ? dir.filePath(QStringLiteral("libro.txt"))
                           : QStringLiteral(PAGINOR_CORPUS "/rtf/striprtf_french.rtf");
    if (input == QLatin1String("TEXT"))
        writeFile(in, textWithSidecar(alone));
    const QByteArray bytes = readAll(in);
    QVERIFY(!bytes.isEmpty());

    // The same command with the file's name gives what the command gives with its bytes on "-".
    QStringList named = args;
    // indexOf finds the first "-", the input; in "convert - -" the second dash stays as standard
    // output in both runs.
    const qsizetype dash = args.indexOf(QStringLiteral("-"));
    named[dash] = in;
    // OUT becomes a different file for each run, so the named and piped results can be compared.
    named.replaceInStrings(QStringLiteral("OUT"), dir.filePath(QStringLiteral("named")));
    args.replaceInStrings(QStringLiteral("OUT"), dir.filePath(QStringLiteral("piped")));
    const Run expected = batch(named);
    QCOMPARE(expected.status, 0);
    const Run r = batchWith(args, bytes);
    QVERIFY2(r.status == 0, r.err.constData());
    // Both standard output and standard error must match byte for byte between the named run and
    // the piped run.
    QCOMPARE(r.out, expected.out);
    QCOMPARE(r.err, expected.err);
    // The piped outputs are the arguments holding /piped; when there are none the result went to
    // standard output, which must then not be empty.
    const QStringList outputs = args.filter(QStringLiteral("/piped"));
    if (outputs.isEmpty())
        QVERIFY(!r.out.isEmpty());
    for (const QString &output : outputs) {
        const QString same =
            QString(output).replace(QStringLiteral("/piped"), QStringLiteral("/named"));
        QVERIFY(!readAll(same).isEmpty());
        QCOMPARE(readAll(output), readAll(same));
    }
}

void TestBatch::standardOutputThatCannotBeWrittenFails_data()
{
    QTest::addColumn<QStringList>("args");
    // Every row, the two help rows included, writes its result to standard output.
    QTest::newRow("convert") << QStringList{"convert", "IN", "-"};
    QTest::newRow("sidecar") << QStringList{"sidecar", "IN"};
    QTest::newRow("edit") << QStringList{"edit", "2", "IN"};
    QTest::newRow("replace") << QStringList{"replace", "--find", "a", "--with", "b", "IN"};
    QTest::newRow("paginate") << QStringList{"paginate", "IN"};
    QTest::newRow("index") << QStringList{"index", "--form-feeds", "IN"};
    QTest::newRow("help") << QStringList{"--help"};
    QTest::newRow("help of a command") << QStringList{"paginate", "--help"};
}

void TestBatch::standardOutputThatCannotBeWrittenFails()
{
    QFETCH(QStringList, args);
    // /dev/full is not found on every system, so the test is skipped where it is missing.
    if (!QFile::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full here");
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("libro.txt"));
    QByteArray alone;
    writeFile(in, textWithSidecar(alone));
    args.replaceInStrings(QStringLiteral("IN"), in);
    // Every write to /dev/full fails as on a full disk.
    const Run r = batchWith(args, QByteArray(), QStringLiteral("/dev/full"));
    QCOMPARE(r.status, 1);
    // Only the last line of standard error is checked: the message about standard output must be
    // the final one.
    QVERIFY2(r.err.endsWith("Impossibile scrivere sullo standard output\n"), r.err.constData());
}

void TestBatch::namesThatAreNotUtf8AreKept()
{
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path());
    // chdir takes the folder's raw bytes; batchBytes then runs in it and gives relative names as
    // bytes.
    QVERIFY(::chdir(folder.constData()) == 0);
    // Names made under a Latin-1 locale: é is the one byte E9, è the byte E8.
    const QByteArray old = "vecchio\xe9.txt";
    const QByteArray text = "Titolo\r\nriga vecchia\r\n";
    {
        QFile f;
        // O_EXCL makes sure the name is created anew; the text is written through the descriptor,
        // so the name never passes through text.
        const int fd = ::open(old.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        QVERIFY(fd >= 0 && f.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
        QCOMPARE(f.write(text), text.size());
    }
    writeFile(QStringLiteral("nuovo.txt"), "Titolo\r\nriga nuova\r\n");

    // Read and written under their own bytes: two such names are two files.
    QCOMPARE(batchBytes({"convert", old, "\xe8\xe9.txt"}).status, 0);
    QCOMPARE(batchBytes({"convert", "nuovo.txt", "\xe8\xe8.txt"}).status, 0);
    QCOMPARE(readRaw("\xe8\xe9.txt"), text);
    QCOMPARE(readRaw("\xe8\xe8.txt"), QByteArray("Titolo\r\nriga nuova\r\n"));
    QCOMPARE(batchBytes({"convert", old, "copia\xe9.rtf"}).status, 0);
    QVERIFY(readRaw("copia\xe9.rtf").startsWith("{\\rtf1"));
    const Run edited = batchBytes({"edit", "2", old, "-o", "unito\xff.txt"});
    QCOMPARE(edited.status, 0);
    QCOMPARE(readRaw("unito\xff.txt"), QByteArray("Titoloriga vecchia"));
    const Run replaced = batchBytes({"replace", "--find", "vecchia", "--with", "nuova", old});
    QCOMPARE(replaced.status, 0);
    QCOMPARE(replaced.out, QByteArray("Titolo\r\nriga nuova\r\n"));
    // Each of these commands reads the file and prints a JSON object.
    for (const QList<QByteArray> &reader :
         {QList<QByteArray>{"sidecar", old}, QList<QByteArray>{"paginate", old},
          QList<QByteArray>{"index", "--form-feeds", old}}) {
        const Run r = batchBytes(reader);
        QVERIFY2(r.status == 0, r.err.constData());
        QVERIFY(QJsonDocument::fromJson(r.out).isObject());
    }
    // The expected list is in byte order: the names that start with ASCII letters first, then
    // those that start with byte E8, and E8 E8 before E8 E9.
    QCOMPARE(namesIn(folder), (QList<QByteArray>{"copia\xe9.rtf", "nuovo.txt", "unito\xff.txt", old,
                                                 "\xe8\xe8.txt", "\xe8\xe9.txt"}));

    // A message shows the name as well as text can.
    const Run missing = batchBytes({"sidecar", "nessuno\xe9.txt"});
    QCOMPARE(missing.status, 1);
    QCOMPARE(missing.err, QByteArray("Impossibile leggere il file nessuno\xef\xbf\xbd.txt\n"));
    QVERIFY(QDir::setCurrent(QDir::tempPath()));
}

void TestBatch::fifoIsNeverOpened_data()
{
    QTest::addColumn<QStringList>("args");
    // FIFO stands in each row where the command reads its input.
    QTest::newRow("convert") << QStringList{QStringLiteral("convert"), QStringLiteral("FIFO"),
                                            QStringLiteral("out.txt")};
    QTest::newRow("edit") << QStringList{QStringLiteral("edit"), QStringLiteral("2"),
                                         QStringLiteral("FIFO")};
    QTest::newRow("paginate") << QStringList{QStringLiteral("paginate"), QStringLiteral("FIFO")};
    QTest::newRow("sidecar") << QStringList{QStringLiteral("sidecar"), QStringLiteral("FIFO")};
    QTest::newRow("replace") << QStringList{"replace", "--find", "a", "--with", "b", "FIFO"};
    QTest::newRow("index") << QStringList{"index", "--form-feeds", "FIFO"};
}

void TestBatch::fifoIsNeverOpened()
{
    QFETCH(QStringList, args);
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("coda.txt"));
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    args.replaceInStrings(QStringLiteral("FIFO"), fifo);
    // The output of convert goes to the temporary folder, not the current one.
    args.replaceInStrings(QStringLiteral("out.txt"), dir.filePath(QStringLiteral("out.txt")));
    // Opened for reading, a FIFO without a writer would keep the command waiting for ever. A file
    // that cannot be read is status 1 in every command.
    const Run r = batch(args, 10000);
    QCOMPARE(r.status, 1);
    // The message names the FIFO by its path as bytes, followed by a single newline.
    QCOMPARE(r.err, "Impossibile leggere il file " + QFile::encodeName(fifo) + '\n');
}

void TestBatch::sidecarTravelsThroughTheCommands()
{
    QTemporaryDir dir;
    QByteArray alone;
    // alone receives the same text without its sidecar, written to solo.txt below.
    const QByteArray withSidecar = textWithSidecar(alone);
    const QString doc = dir.filePath(QStringLiteral("libro.txt"));
    const QString plain = dir.filePath(QStringLiteral("solo.txt"));
    writeFile(doc, withSidecar);
    writeFile(plain, alone);
    // The book state as the sidecar command reads it from the file; the checks further down
    // compare round-tripped files against it.
    const QJsonObject book = json(batch({QStringLiteral("sidecar"), doc}).out);
    QCOMPARE(book.value(QStringLiteral("pageCount")).toInt(), 2);

    // The sidecar is not text: the book's pages are those of the text alone.
    const QStringList layout = {QStringLiteral("paginate"), QStringLiteral("--lines"),
                                QStringLiteral("25"),       QStringLiteral("--size"),
                                QStringLiteral("9"),        QStringLiteral("--bold")};
    // The same layout on the text with its sidecar and on the text alone must give the same page
    // ends.
    const QJsonObject pagesOfDoc = json(batch(layout + QStringList{doc}).out);
    QCOMPARE(pagesOfDoc.value(QStringLiteral("pageEnd")),
             json(batch(layout + QStringList{plain}).out).value(QStringLiteral("pageEnd")));

    // Converted and edited documents keep the book state, as "Salva" with "Sì" does.
    const QString copy = dir.filePath(QStringLiteral("copia.txt"));
    const QString rtf = dir.filePath(QStringLiteral("libro.rtf"));
    const QString joined = dir.filePath(QStringLiteral("unito.txt"));
    QCOMPARE(batch({QStringLiteral("convert"), doc, copy}).status, 0);
    // A text-to-text convert copies every byte, the sidecar included.
    QCOMPARE(readAll(copy), withSidecar);
    QCOMPARE(batch({QStringLiteral("convert"), doc, rtf}).status, 0);
    // The RTF carries the sidecar once, not repeated.
    QCOMPARE(readAll(rtf).count("RIFERIMENTI PAGINE"), 1);
    QCOMPARE(batch({QStringLiteral("edit"), QStringLiteral("2"), doc, QStringLiteral("-o"), joined})
                 .status,
             0);
    // "Pag" and "PAGINE" stand in the sidecar: replacing must not reach it.
    const QString replaced = dir.filePath(QStringLiteral("cambiato.txt"));
    QCOMPARE(
        batch({QStringLiteral("replace"), QStringLiteral("--find"), QStringLiteral("pag"),
               QStringLiteral("--with"), QStringLiteral("x"), doc, QStringLiteral("-o"), replaced})
            .status,
        0);
    // The text itself holds no "pag" either, so the whole file must come back unchanged.
    QCOMPARE(readAll(replaced), withSidecar);
    // Each result, read back by the sidecar command, must give the same page ends, index and book
    // values as the original.
    for (const QString &result : {rtf, joined, replaced}) {
        const QJsonObject back = json(batch({QStringLiteral("sidecar"), result}).out);
        for (const char *key : {"pageEnd", "index", "linesPerPage", "bookFontSize", "bookFontBold"})
            QCOMPARE(back.value(QLatin1String(key)), book.value(QLatin1String(key)));
    }
    const QByteArray edited = readAll(joined);
    // edit 2 joins the lines: the first line runs straight into the second.
    QVERIFY(edited.startsWith("Riga numero 1 del capitolo primo.Riga numero 2"));
    // Every line break of the text is gone, yet the sidecar still begins on a line of its own.
    QVERIFY(!edited.left(edited.indexOf("\r\n* RIFERIMENTI")).contains('\n'));
}

void TestBatch::utf16ConvertsByteForByte()
{
    QTemporaryDir dir;
    const QString text = QString::fromUtf8(
        readAll(QStringLiteral(PAGINOR_CORPUS "/texts/divina_commedia.txt")).mid(3));
    for (const bool bigEndian : {false, true}) {
        // Each file starts with the byte order mark: FF FE for little-endian, FE FF for
        // big-endian.
        QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
        for (QChar c : text) {
            // Each UTF-16 code unit is split into its two bytes in the chosen order; for example
            // 'A' (0x0041) gives 41 00 little-endian and 00 41 big-endian.
            const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
            bytes.append(bigEndian ? hi : lo).append(bigEndian ? lo : hi);
        }
        const QString in = dir.filePath(QStringLiteral("unicode.txt"));
        const QString out = dir.filePath(QStringLiteral("copia.txt"));
        writeFile(in, bytes);
        QCOMPARE(batch({QStringLiteral("convert"), in, out}).status, 0);
        // A text-to-text convert must keep the UTF-16 bytes and their order, not rewrite them as
        // UTF-8.
        QCOMPARE(readAll(out), bytes);
        const QJsonObject info = json(batch({QStringLiteral("sidecar"), in}).out);
        QCOMPARE(info.value(QStringLiteral("encoding")).toString(),
                 bigEndian ? QStringLiteral("utf-16be") : QStringLiteral("utf-16le"));
    }
}

void TestBatch::fullDiskKeepsTheOldOutput()
{
    SmallFilesystem fs;
    // Where the small file system cannot be mounted, the test is skipped with the helper's reason.
    if (!fs.mounted())
        QSKIP(qPrintable(fs.why()));
    const QString out = fs.filePath(QStringLiteral("breve.txt"));
    writeFile(out, "vecchio\r\n");
    const QString in = fs.filePath(QStringLiteral("nuovo.txt"));
    writeFile(in, "nuovo testo\r\n");
    fs.fill();
    // The write must fail with status 1 and leave the old output whole, so the program must not
    // truncate the output before the new bytes are fully written.
    const Run r = batch({QStringLiteral("convert"), in, out});
    QCOMPARE(r.status, 1);
    QVERIFY(r.err.startsWith("Impossibile scrivere il file"));
    QCOMPARE(readAll(out), QByteArray("vecchio\r\n"));
}

// Runs without a GUI application, since the tests only spawn processes; the moc file is included
// because the Q_OBJECT class is defined in this file.
QTEST_GUILESS_MAIN(TestBatch)
#include "tst_batch.moc"
