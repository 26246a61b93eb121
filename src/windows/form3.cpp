#include "windows/form3.h"

#include "host/hostservices.h"
#include "host/twips.h"

#include <QIcon>
#include <QLabel>
#include <QPushButton>

namespace {

QFont arial(double points, bool bold)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

QLabel *centredLabel(QWidget *parent, const QString &text, const QFont &font, const QColor &color)
{
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
    return label;
}

// An auto-sized label: as large as its text, in twips.
void autoSize(QLabel *label)
{
    label->adjustSize();
    const auto r = host::geometryTwips(label);
    host::setGeometryTwips(label, {r.left, r.top, host::pixelsToTwips(label->sizeHint().width()),
                                   host::pixelsToTwips(label->sizeHint().height())});
}

double widthOf(const QWidget *w)
{
    return host::geometryTwips(w).width;
}
double heightOf(const QWidget *w)
{
    return host::geometryTwips(w).height;
}
double leftOf(const QWidget *w)
{
    return host::geometryTwips(w).left;
}
double topOf(const QWidget *w)
{
    return host::geometryTwips(w).top;
}

} // namespace

Form3::Form3(HostServices &host, QWidget *parent) : QDialog(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("About Paginor"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFont(arial(10.2, true));

    const QIcon icon(QStringLiteral(":/pictures/paginor.svg"));
    setWindowIcon(icon);
    const int iconPixels = host::twipsToPixels(590);
    for (QLabel **image : {&Image1, &Image2}) {
        *image = new QLabel(this);
        (*image)->setPixmap(icon.pixmap(iconPixels, iconPixels));
        (*image)->setScaledContents(true);
    }
    host::setGeometryTwips(Image1, {30, 120, 590, 590});
    Image1->setAccessibleName(QStringLiteral("Icona di Paginor"));
    Image2->setAccessibleName(QStringLiteral("Icona di Paginor a destra"));
    host::setGeometryTwips(Image2, {30, 120, 590, 590});

    const QColor blue(0, 0, 255);
    Lbl_About[0] = centredLabel(this, QString::fromUtf8(kAboutTitle), arial(18, true), blue);
    Lbl_About[0]->setAutoFillBackground(true);
    QPalette grey = Lbl_About[0]->palette();
    grey.setColor(QPalette::Window, QColor(192, 192, 192));
    Lbl_About[0]->setPalette(grey);
    Lbl_About[1] = centredLabel(this, QStringLiteral("Leggete il vostro testo come su un libro"),
                                font(), blue);
    // Blue on a dark window would not be read: the motto then lies on the title's grey.
    if (palette().color(QPalette::Window).lightnessF() < 0.5) {
        Lbl_About[1]->setAutoFillBackground(true);
        Lbl_About[1]->setPalette(grey);
    }
    Lbl_About[2] = centredLabel(this, QStringLiteral("---------"), arial(9, true),
                                palette().color(QPalette::WindowText));

    Cmd_OK = new QPushButton(QStringLiteral("OK"), this);
    QFont buttonFont(QStringLiteral("MS Sans Serif"));
    buttonFont.setPointSizeF(6.6);
    buttonFont.setBold(true);
    Cmd_OK->setFont(buttonFont);
    Cmd_OK->setDefault(true);
    Cmd_OK->setAutoDefault(true);
    host::setGeometryTwips(Cmd_OK, {0, 0, 980, 290});
    connect(Cmd_OK, &QPushButton::clicked, this, &QDialog::accept);

    // Loading: the title takes the copyright sign, the text block its three lines.
    Lbl_About[0]->setText(Lbl_About[0]->text() + QStringLiteral("©"));
    Lbl_About[2]->setText(QStringLiteral("Editor di testi da sfogliare come un libro\n"
                                         "Programma libero e gratuito\n"
                                         "Segnalazioni: vedere il file README"));
    layoutWindow(host);
}

void Form3::layoutWindow(HostServices &host)
{
    QLabel *title = Lbl_About[0];
    QLabel *motto = Lbl_About[1];
    QLabel *block = Lbl_About[2];
    for (QLabel *label : Lbl_About)
        autoSize(label);
    host::setTopTwips(title, 120);
    host::setTopTwips(motto, 540);

    const double width = widthOf(Image1) + widthOf(Image2) + widthOf(title) + 600;
    for (QLabel *label : Lbl_About)
        host::setLeftTwips(label, (width - widthOf(label)) / 2);
    host::setLeftTwips(Image2, leftOf(title) + widthOf(title) + 200);
    host::setTopTwips(block, topOf(motto) + 2 * heightOf(motto));
    host::setTopTwips(Cmd_OK, topOf(block) + heightOf(block));
    host::setLeftTwips(Cmd_OK, (width - widthOf(Cmd_OK)) / 2);
    const double height = topOf(Cmd_OK) + 3 * heightOf(Cmd_OK);

    setFixedSize(host::twipsToPixels(width), host::twipsToPixels(height));
    move(host::twipsToPixels((host.ScreenWidth() - width) / 2),
         host::twipsToPixels((host.ScreenHeight() - height) / 3));
}

void Form3::showEvent(QShowEvent *event)
{
    // No minimise or maximise button, whatever the window manager: some heed only the window's
    // type, and drop those buttons only for a toolbar. The type is given to the native window,
    // which exists from now on, before it is mapped (made earlier, it would be placed by other
    // rules); a window manager that does not know it takes the dialog type that follows it.
    if (!testAttribute(Qt::WA_X11NetWmWindowTypeToolBar))
        setAttribute(Qt::WA_X11NetWmWindowTypeToolBar);
    QDialog::showEvent(event);
    // A window manager gives a toolbar no focus of its own accord: the window asks for it, so
    // that Return presses OK as soon as it shows.
    activateWindow();
    Cmd_OK->setFocus();
}
