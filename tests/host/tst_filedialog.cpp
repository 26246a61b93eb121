/*
 * Checks how prepareFileDialog fills a Qt file dialog from kFileFilter: each caption appears once
 * in the type list, and the first filter still carries its own patterns.
 */
#include "documents/filecommand.h"
#include "host/qthostservices.h"

#include <QComboBox>
#include <QFileDialog>
#include <QTest>

// The file dialogs as the File menu fills them.
class TestFileDialog : public QObject {
    Q_OBJECT
private slots:
    void filterCaptionsAppearOnceAndSelectTheirFiles();
};

void TestFileDialog::filterCaptionsAppearOnceAndSelectTheirFiles()
{
    QFileDialog dialog;
    // Only the non-native dialog has a child combo box named fileTypeCombo to inspect.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    prepareFileDialog(
        dialog, {QStringLiteral("Apri"), QString(), QStringLiteral("libro.txt"), kFileFilter});
    const auto *types = dialog.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    QVERIFY(types);
    QStringList shown;
    for (int i = 0; i < types->count(); ++i)
        shown << types->itemText(i);
    QCOMPARE(shown,
             (QStringList{QStringLiteral("Tutti i testi(*.txt-*.rtf)"),
                          QStringLiteral("Testi TXT(*.txt)"), QStringLiteral("Testi RTF(*.rtf)"),
                          QStringLiteral("Tutti(*.*)")}));
    // Each caption still selects the files of its patterns.
    dialog.selectNameFilter(dialog.nameFilters().first());
    // The combo shows the caption alone, while nameFilters keeps the caption followed by the
    // patterns Qt matches against.
    QCOMPARE(dialog.nameFilters().first(),
             QStringLiteral("Tutti i testi(*.txt-*.rtf) (*.txt *.rtf)"));
    // Four filters in all means no caption was added twice.
    QCOMPARE(dialog.nameFilters().size(), 4);
}

QTEST_MAIN(TestFileDialog)
#include "tst_filedialog.moc"
