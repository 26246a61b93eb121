/*
 * Checks the program's windows under the Fusion style with a dark palette, both for the colours a
 * control actually renders and for the names a screen reader is given. Colour checks grab a
 * control to an image, take its most frequent pixel as background and the pixel of highest
 * contrast against it as text, and compare their ratio with a threshold. Name checks walk each
 * window's accessibility tree, or ask for single controls by themselves. init builds a fresh state
 * and editor window before each test, and cleanup deletes the book and about windows before the
 * editor.
 */
#include "book/bookcommands.h"
#include "editorfixture.h"
#include "host/richtextbox.h"
#include "scriptedhost.h"
#include "windowcontrols.h"
#include "windows/aboutwindow.h"
#include "windows/bookwindow.h"
#include "windows/editorwindow.h"
#include "windows/findpanel.h"
#include "windows/librarywindow.h"
#include "windows/quickmenu.h"
#include <QAccessible>
#include <QApplication>
#include <QHash>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QSlider>
#include <QStandardPaths>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <cmath>

namespace {

// A dark Fusion palette as a desktop's dark theme gives it.
QPalette darkPalette()
{
    // White text roles sit on the 53 grey of the window and the 42 grey of the base, black text on
    // the blue highlight, and the greys from Light to Shadow darken in turn.
    QPalette p;
    const QColor window(53, 53, 53);
    const QColor base(42, 42, 42);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, Qt::white);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, Qt::white);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, Qt::white);
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, Qt::black);
    p.setColor(QPalette::Light, QColor(80, 80, 80));
    p.setColor(QPalette::Midlight, QColor(70, 70, 70));
    p.setColor(QPalette::Mid, QColor(45, 45, 45));
    p.setColor(QPalette::Dark, QColor(25, 25, 25));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::PlaceholderText, QColor(160, 160, 160));
    return p;
}

double luminance(QColor c)
{
    // Each sRGB channel in 0..1 is linearised: values up to 0.03928 are divided by 12.92, larger
    // ones go through the 2.4 power, and green weighs most. Example: the window grey 53 is 0.208,
    // giving ((0.208+0.055)/1.055)^2.4, about 0.036.
    auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The contrast ratio of two colours as accessibility guidelines measure it (1 to 21).
double contrast(QColor a, QColor b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The 0.05 keeps the ratio finite for black. White on black gives 1.05/0.05 = 21; white on the
    // window grey gives 1.05/(0.036+0.05), about 12.2.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct Ink {
    QColor background;
    QColor text;
};

// What a rendered control shows: its most frequent colour is the background, and the pixel that
// stands out most from it is the text (the core of a glyph has the text's full colour).
Ink inkOf(QWidget *widget)
{
    // RGB32 gives every pixel an opaque QRgb key, so equal colours count together.
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Leave out the frame.
    const QRect inner = image.rect().adjusted(3, 3, -3, -3);
    // Counts each colour inside a rectangle 3 pixels in from every edge.
    QHash<QRgb, int> counts;
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb background = 0;
    // most starts below any count, so the first colour seen is taken; on a tie, the colour the
    // hash yields first wins.
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    // text starts as the background and best at 1, the lowest ratio, so a control of one colour
    // reports text equal to its background: a contrast of 1, which fails every threshold here.
    Ink ink{QColor(background), QColor(background)};
    double best = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double c = contrast(QColor(it.key()), ink.background);
        if (c > best) {
            best = c;
            ink.text = QColor(it.key());
        }
    }
    return ink;
}

bool isInteractive(QAccessible::Role role)
{
    // The roles that must carry a name; ProgressBar and Graphic are included, so bars and pictures
    // count as well as controls one acts on.
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
    case QAccessible::List:
    case QAccessible::Tree:
    case QAccessible::Table:
    case QAccessible::MenuItem:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::ProgressBar:
    case QAccessible::Graphic:
        return true;
    default:
        return false;
    }
}

// Walks the accessibility tree under iface and lists, as readable lines, every interactive
// control without a name and every pair of interactive siblings with the same name.
void findFaults(QAccessibleInterface *iface, const QString &path, QStringList &faults)
{
    // Names are compared only among the children of one parent, since each level of the recursion
    // gets its own set.
    QHash<QString, int> seen;
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface *child = iface->child(i);
        if (!child || !child->isValid())
            continue;
        // A menu item the program keeps hidden until it has something to show is not there.
        QObject *object = child->object();
        // Only a child with no widget behind it is skipped for being invisible; a hidden widget is
        // still checked.
        if ((!object || !object->isWidgetType()) && child->state().invisible)
            continue;
        const QString name = child->text(QAccessible::Name).trimmed();
        // A readable path such as Class/Child[i](name)/Grandchild[j], built from class names,
        // child indexes and names.
        const QString where = path + u'/' + (object ? object->metaObject()->className() : "item") +
                              u'[' + QString::number(i) + u']';
        if (isInteractive(child->role())) {
            // An unnamed control is reported only as unnamed, never as a duplicate, because the
            // empty check comes first.
            if (name.isEmpty())
                faults << where + QStringLiteral(": no name");
            else if (seen.contains(name))
                faults << where + QStringLiteral(": \"") + name +
                              QStringLiteral("\" already names a sibling");
            seen.insert(name, i);
        }
        // Every valid child is walked, interactive or not, since a control can sit inside a
        // container without a name.
        findFaults(child, where + u'(' + name + u')', faults);
    }
}

QStringList faultsOf(QWidget *window)
{
    QStringList faults;
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(window);
    if (!iface)
        return {QStringLiteral("no accessible interface")};
    findFaults(iface, QString::fromLatin1(window->metaObject()->className()), faults);
    return faults;
}

QString nameOf(QObject *object)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
    // An object without an interface gives an empty name, which the checks count as missing.
    return iface ? iface->text(QAccessible::Name) : QString();
}

} // namespace

// The windows under a dark palette and to a screen reader: every text readable on its
// background, the book's pages still paper, every control named.
class TestAccessibility : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void statusLineReadable();
    void menuBarsReadable();
    void pagesStayPaper();
    void aboutMottoReadable();
    void everyControlNamed();
    void findFieldsNamedApart();

private:
    BookWindow &openBook()
    {
        // Fills the editor with 40 CRLF-ended lines, sets a .txt path and 10 lines per page, runs
        // the book's Refresh command, then waits within QTest::qWaitFor's default time until the
        // book window has no activation pending.
        QString text;
        for (int i = 1; i <= 40; ++i)
            text += QStringLiteral("Riga numero %1 del libro\r\n").arg(i);
        controls(*m_form).editorBox->SetText(text);
        m_state->document.path = QStringLiteral("libro.txt");
        m_state->settings.linesPerPage = 10;
        BookCommand(*m_form, BookItem::Refresh);
        BookWindow &book = *m_form->bookWindow();
        if (!QTest::qWaitFor([&book] { return !book.ActivationPending(); }))
            QTest::qFail("the book window was never activated", __FILE__, __LINE__);
        return book;
    }

    QTemporaryDir m_dir;
    ScriptedHost m_host;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<EditorWindow> m_form;
};

void TestAccessibility::initTestCase()
{
    // Test mode points QStandardPaths at test locations, so the runs stay out of the user's own
    // folders.
    QStandardPaths::setTestModeEnabled(true);
    m_host.configDir = m_dir.path() + u'/';
    writeTestSettings(m_host.configDir, "Liberation Sans");
    // Style and palette are set once, before init builds any window, so every window of every test
    // is drawn in dark Fusion.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(darkPalette());
}

void TestAccessibility::init()
{
    m_state = std::make_unique<AppState>();
    // Each test gets a fresh state and editor window, exposed on screen before any control is
    // grabbed.
    m_form = startEditor(*m_state, m_host);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestAccessibility::cleanup()
{
    // Book and about windows are deleted by hand before the editor; deleting a null book window
    // does nothing.
    delete m_form->bookWindow();
    if (m_form->aboutWindow())
        delete m_form->aboutWindow();
    m_form.reset();
    // Checked after every test, once the windows are gone.
    QVERIFY(m_host.allAnswersUsed());
}

// The status line in the palette's colours, and a banner's light background with black text.
void TestAccessibility::statusLineReadable()
{
    // Without text, the grab would show one colour and report a contrast of 1.
    m_form->SetStatusText(QStringLiteral("Il cursore si trova a riga: 1 di 1 righe e su car 1"));
    Ink ink = inkOf(controls(*m_form).statusLine);
    QVERIFY2(contrast(ink.text, ink.background) >= 4.5,
             qPrintable(ink.text.name() + QStringLiteral(" on ") + ink.background.name()));

    // The end-of-line-by-click banners and "Terminata Procedura EOL".
    for (const QColor &banner : {QColor(255, 255, 0), QColor(255, 0, 255), QColor(192, 192, 192)}) {
        // Yellow, magenta and silver must come back exactly, with text exactly black; black on
        // yellow, for one, is 0.9778/0.05, about 19.6.
        m_form->SetStatusColor(banner);
        ink = inkOf(controls(*m_form).statusLine);
        QCOMPARE(ink.background, banner);
        QCOMPARE(ink.text, QColor(Qt::black));
    }
}

void TestAccessibility::menuBarsReadable()
{
    BookWindow &book = openBook();
    for (QMainWindow *window :
         {static_cast<QMainWindow *>(m_form.get()), static_cast<QMainWindow *>(&book)}) {
        // Both menu bars, the editor's and the book's, must reach 4.5.
        const Ink ink = inkOf(window->menuBar());
        QVERIFY2(contrast(ink.text, ink.background) >= 4.5,
                 qPrintable(QString::fromLatin1(window->metaObject()->className()) +
                            QStringLiteral(": ") + ink.text.name() + QStringLiteral(" on ") +
                            ink.background.name()));
    }
}

// The pages are white with black text, and the index lists keep their text readable on their
// light grey.
void TestAccessibility::pagesStayPaper()
{
    BookWindow &book = openBook();
    // Pages must render pure white despite the dark palette, with text at 7 or more, a stricter
    // bar than elsewhere.
    for (RichTextBox *page : controls(book).pageBoxes) {
        const Ink ink = inkOf(page->viewport());
        QCOMPARE(ink.background, QColor(Qt::white));
        QVERIFY2(contrast(ink.text, ink.background) >= 7, qPrintable(ink.text.name()));
    }
    // An item and a size give the list a line of text to grab; without them, inkOf would find a
    // single colour.
    controls(book).indexByPage->addItem(QStringLiteral("Pag. 001 - Capitolo primo"));
    controls(book).indexByPage->resize(300, 80);
    controls(book).indexByPage->show();
    const Ink ink = inkOf(controls(book).indexByPage->viewport());
    QVERIFY2(contrast(ink.text, ink.background) >= 4.5,
             qPrintable(ink.text.name() + QStringLiteral(" on ") + ink.background.name()));
}

// The motto keeps its blue, on a background it can be read on.
void TestAccessibility::aboutMottoReadable()
{
    AboutWindow *about = m_form->aboutWindow();
    QVERIFY(about);
    const Ink ink = inkOf(controls(*about).aboutLabels[1]);
    // Blue above 220 with red and green below 40 means the motto's blue survives the dark palette.
    QVERIFY2(ink.text.blue() > 220 && ink.text.red() < 40 && ink.text.green() < 40,
             qPrintable(ink.text.name()));
    QVERIFY2(contrast(ink.text, ink.background) >= 4.5, qPrintable(ink.background.name()));
}

void TestAccessibility::everyControlNamed()
{
    BookWindow &book = openBook();
    // libraryDir is set before ShowLibrary, and the library window is then found as a child of the
    // editor window.
    m_state->folders.libraryDir = m_dir.path() + u'/';
    m_form->ShowLibrary();
    LibraryWindow *library = m_form->findChild<LibraryWindow *>();
    QVERIFY(library);
    // A QuickMenu built on the stack for this test alone, destroyed when it returns.
    QuickMenu quick(*m_form, *m_form);
    QVERIFY(m_form->aboutWindow());
    // The five windows are walked in turn; the first with faults stops the test and prints its
    // whole list.
    for (QWidget *window : {static_cast<QWidget *>(m_form.get()), static_cast<QWidget *>(&book),
                            static_cast<QWidget *>(library), static_cast<QWidget *>(&quick),
                            static_cast<QWidget *>(m_form->aboutWindow())}) {
        const QStringList faults = faultsOf(window);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }
    // The controls a screen reader missed most, each by itself (some are no button or field).
    QList<QObject *> named{controls(*m_form).editorBox, controls(*m_form).statusLine,
                           controls(book).bookPicture,  controls(book).bookmarkIcon,
                           controls(book).pageSlider,   controls(book).pageBoxes[0],
                           controls(book).pageBoxes[1]};
    // Each of the five reading buttons must be named as well.
    for (QToolButton *button : controls(*m_form).readingButtons)
        named << button;
    for (QObject *control : named)
        QVERIFY2(!nameOf(control).isEmpty(), control->metaObject()->className());
}

// The three fields of the find panel each say what goes in them.
void TestAccessibility::findFieldsNamedApart()
{
    FindPanel *panel = controls(*m_form).findPanel;
    const QStringList names{nameOf(controls(*panel).searchBox), nameOf(controls(*panel).replaceBox),
                            nameOf(controls(*panel).clipboardBox)};
    // Each name must be non-empty, differ from Cerca - Cambia, and occur once among the three, so
    // no two fields share a name.
    for (const QString &name : names) {
        QVERIFY(!name.isEmpty());
        QVERIFY(name != QStringLiteral("Cerca - Cambia"));
        QCOMPARE(names.count(name), 1);
    }
}

// QTEST_MAIN, unlike the guiless main of the floors suite, gives the widgets a QApplication to
// live in.
QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
