#include "editorfixture.h"
#include "host/qthostservices.h"
#include "state/appstate.h"
#include "state/sessionstate.h"
#include "windows/aboutwindow.h"
#include "windows/editorwindow.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <cstdio>
#include <memory>

namespace {

constexpr int kWait = 10000; // ms: a window manager on a loaded machine

// The window with the frame the window manager gave it, as the window system tells it now: the
// widget's own copy is refreshed only when the window moves.
QSize outerSize(const QWidget &window)
{
    return window.windowHandle() ? window.windowHandle()->frameGeometry().size()
                                 : window.frameGeometry().size();
}

} // namespace

// The editor's place, size and maximized state on a real screen with a window manager: kept
// when the program ends, given back when it starts again.
class TestWindowPlace : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void maximizedEditorComesBackMaximizedOverItsOwnPlace();

private:
    void start();
    void end();
    QString stateFolder() const { return m_dir.path() + QStringLiteral("/stato/paginor/"); }

    QTemporaryDir m_dir;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<QtHostServices> m_host;
    std::unique_ptr<EditorWindow> m_form;
};

void TestWindowPlace::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv("XDG_CONFIG_HOME", m_dir.path().toUtf8());
    qputenv("XDG_STATE_HOME", (m_dir.path() + QStringLiteral("/stato")).toUtf8());
    QVERIFY(QDir().mkpath(m_dir.path() + QStringLiteral("/paginor")));
    writeTestSettings(m_dir.path() + QStringLiteral("/paginor/"), "Liberation Sans");
}

void TestWindowPlace::cleanupTestCase()
{
    m_form.reset();
}

void TestWindowPlace::start()
{
    m_state = std::make_unique<AppState>();
    m_host = std::make_unique<QtHostServices>(QStringList());
    m_form = std::make_unique<EditorWindow>(*m_state, *m_host);
    m_host->setDialogParent(m_form.get());
    m_form->Load();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QVERIFY(m_form->aboutWindow());
    m_form->aboutWindow()->accept();
}

void TestWindowPlace::end()
{
    QVERIFY(m_form->close());
    m_form.reset();
}

void TestWindowPlace::maximizedEditorComesBackMaximizedOverItsOwnPlace()
{
    start();
    const QRect area = m_form->screen()->availableGeometry();
    const QRect place(area.left() + 60, area.top() + 80, 640, 420);
    m_form->setGeometry(place);
    QTRY_COMPARE_WITH_TIMEOUT(m_form->geometry(), place, kWait);
    m_form->showMaximized();
    QTRY_VERIFY_WITH_TIMEOUT(outerSize(*m_form) == area.size(), kWait);
    end();
    QCOMPARE(readWindowPlace(stateFolder()), (WindowPlace{place, true}));

    // Back maximized; restored, at the place it had before it was maximized.
    start();
    QTRY_VERIFY_WITH_TIMEOUT(m_form->isMaximized(), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(outerSize(*m_form) == area.size(), kWait);
    m_form->showNormal();
    QTRY_COMPARE_WITH_TIMEOUT(m_form->geometry(), place, kWait);
    end();
    QCOMPARE(readWindowPlace(stateFolder()), (WindowPlace{place, false}));

    start();
    QTRY_COMPARE_WITH_TIMEOUT(m_form->geometry(), place, kWait);
    QVERIFY(!m_form->isMaximized());
    end();
}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::puts("SKIP: no X display; scripts/test runs this suite on Xvfb with openbox");
        return PAGINOR_NO_DISPLAY_STATUS;
    }
    QApplication app(argc, argv);
    TestWindowPlace test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowplace.moc"
