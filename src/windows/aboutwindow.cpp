#include "windows/aboutwindow.h"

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

AboutWindow::AboutWindow(HostServices &host, QWidget *parent) : QDialog(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("About Paginor"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFont(arial(10.2, true));

    const QIcon icon(QStringLiteral(":/pictures/paginor.svg"));
    setWindowIcon(icon);
    const int iconPixels = host::twipsToPixels(590);
    for (QLabel **image : {&m_leftIcon, &m_rightIcon}) {
        *image = new QLabel(this);
        (*image)->setPixmap(icon.pixmap(iconPixels, iconPixels));
        (*image)->setScaledContents(true);
    }
    host::setGeometryTwips(m_leftIcon, {30, 120, 590, 590});
    m_leftIcon->setAccessibleName(QStringLiteral("Icona di Paginor"));
    m_rightIcon->setAccessibleName(QStringLiteral("Icona di Paginor a destra"));
    host::setGeometryTwips(m_rightIcon, {30, 120, 590, 590});

    const QColor blue(0, 0, 255);
    m_aboutLabels[0] = centredLabel(this, QString::fromUtf8(kAboutTitle), arial(18, true), blue);
    m_aboutLabels[0]->setAutoFillBackground(true);
    QPalette grey = m_aboutLabels[0]->palette();
    grey.setColor(QPalette::Window, QColor(192, 192, 192));
    m_aboutLabels[0]->setPalette(grey);
    m_aboutLabels[1] = centredLabel(
        this, QStringLiteral("Leggete il vostro testo come su un libro"), font(), blue);
    // Blue on a dark window would not be read: the motto then lies on the title's grey.
    if (palette().color(QPalette::Window).lightnessF() < 0.5) {
        m_aboutLabels[1]->setAutoFillBackground(true);
        m_aboutLabels[1]->setPalette(grey);
    }
    m_aboutLabels[2] = centredLabel(this, QStringLiteral("---------"), arial(9, true),
                                    palette().color(QPalette::WindowText));

    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    QFont buttonFont(QStringLiteral("MS Sans Serif"));
    buttonFont.setPointSizeF(6.6);
    buttonFont.setBold(true);
    m_okButton->setFont(buttonFont);
    m_okButton->setDefault(true);
    m_okButton->setAutoDefault(true);
    host::setGeometryTwips(m_okButton, {0, 0, 980, 290});
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);

    // Loading: the title takes the copyright sign, the text block its three lines.
    m_aboutLabels[0]->setText(m_aboutLabels[0]->text() + QStringLiteral("©"));
    m_aboutLabels[2]->setText(QStringLiteral("Editor di testi da sfogliare come un libro\n"
                                             "Programma libero e gratuito\n"
                                             "Segnalazioni: vedere il file README"));
    layoutWindow(host);
}

void AboutWindow::layoutWindow(HostServices &host)
{
    QLabel *title = m_aboutLabels[0];
    QLabel *motto = m_aboutLabels[1];
    QLabel *block = m_aboutLabels[2];
    for (QLabel *label : m_aboutLabels)
        autoSize(label);
    host::setTopTwips(title, 120);
    host::setTopTwips(motto, 540);

    const double width = widthOf(m_leftIcon) + widthOf(m_rightIcon) + widthOf(title) + 600;
    for (QLabel *label : m_aboutLabels)
        host::setLeftTwips(label, (width - widthOf(label)) / 2);
    host::setLeftTwips(m_rightIcon, leftOf(title) + widthOf(title) + 200);
    host::setTopTwips(block, topOf(motto) + 2 * heightOf(motto));
    host::setTopTwips(m_okButton, topOf(block) + heightOf(block));
    host::setLeftTwips(m_okButton, (width - widthOf(m_okButton)) / 2);
    const double height = topOf(m_okButton) + 3 * heightOf(m_okButton);

    setFixedSize(host::twipsToPixels(width), host::twipsToPixels(height));
    move(host::twipsToPixels((host.ScreenWidth() - width) / 2),
         host::twipsToPixels((host.ScreenHeight() - height) / 3));
}

void AboutWindow::showEvent(QShowEvent *event)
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
    m_okButton->setFocus();
}
