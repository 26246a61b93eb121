/*
 * Serves the program's host requests through Qt. Each dialog method builds a Qt dialog owned by
 * the window that dialogParent picks, runs it with exec, and turns the answer into the program's
 * own types. The clipboard, cursor, folder and screen methods hand straight on to Qt. dialogParent
 * keeps m_lastOwner between calls, so consecutive questions stay with one window. MsgBox and
 * InputBox call keepKeyboardWithBox before exec so that the keyboard stays with the box.
 */
#include "host/qthostservices.h"

#include "host/bookprintdialog.h"
#include "host/fileio.h"
#include "host/modalfocus.h"
#include "host/twips.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QStandardPaths>
#include <QWindow>

namespace {

// Room a title bar takes besides its title: the window's icon and its buttons, pixels.
constexpr int kTitleBarExtras = 160;

} // namespace

// Before the widget has a native window, the widget's own frame is the only one there is.
QRect frameOnScreen(const QWidget &window)
{
    return window.windowHandle() ? window.windowHandle()->frameGeometry() : window.frameGeometry();
}

void prepareFileDialog(QFileDialog &dialog, const HostServices::FileDialog &request)
{
    // Qt takes a filter's patterns from the parentheses that end it. The program's captions
    // already show their patterns, so Qt's own copy of them is kept out of sight.
    const QStringList parts = request.filter.split(u'|');
    QStringList filters;
    // Parts come in caption and pattern pairs; a trailing caption with no patterns is dropped, and
    // an empty filter gives no filters. For example, "Testo|*.txt;*.log|Tutti|*.*" gives "Testo
    // (*.txt *.log)" and "Tutti (*.*)", with semicolons turned into the spaces Qt separates
    // patterns by.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        filters << parts[i] + QStringLiteral(" (") + patterns + u')';
    }
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(filters);
    // With no proposed name, the dialog keeps whatever selection it opens with.
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
}

QtHostServices::QtHostServices(QStringList arguments) : m_arguments(std::move(arguments)) {}

QWidget *QtHostServices::dialogParent()
{
    // Candidates are tried in order: the active window (climbing out of popups and tips), then the
    // last owner, then m_parent. The first one that is visible and not minimized is returned and
    // remembered. m_lastOwner is a QPointer, so a destroyed owner reads as null and is skipped.
    QWidget *owner = QApplication::activeWindow();
    // A menu or a tip belongs to a window: that window asks.
    while (owner && (owner->windowType() == Qt::Popup || owner->windowType() == Qt::ToolTip))
        owner = owner->parentWidget() ? owner->parentWidget()->window() : nullptr;
    for (QWidget *candidate : {owner, m_lastOwner.data(), m_parent}) {
        if (candidate && candidate->isVisible() && !candidate->isMinimized()) {
            m_lastOwner = candidate;
            return candidate;
        }
    }
    return nullptr;
}

MsgAnswer QtHostServices::MsgBox(const QString &prompt, MsgButtons buttons, const QString &title)
{
    QMessageBox box(dialogParent());
    box.setWindowTitle(title.isEmpty() ? QStringLiteral("Paginor") : title);
    box.setText(prompt);
    switch (buttons) {
    case MsgButtons::YesNo:
    case MsgButtons::YesNoDefaultNo:
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // Escape answers No; only the default button differs between the two yes/no forms.
        box.setDefaultButton(buttons == MsgButtons::YesNo ? QMessageBox::Yes : QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        break;
    case MsgButtons::YesNoCancel:
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Yes);
        break;
    // Any other button set gets a single OK and no icon.
    default:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    keepKeyboardWithBox(box);
    // An hourglass set by SetMousePointer would otherwise show over the box; this override stacks
    // on it and is popped right after exec.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int answer = box.exec();
    QApplication::restoreOverrideCursor();
    switch (answer) {
    case QMessageBox::Yes:
        return MsgAnswer::Yes;
    case QMessageBox::No:
        return MsgAnswer::No;
    case QMessageBox::Cancel:
        return MsgAnswer::Cancel;
    // Any other result, such as Ok, reads as Ok for OkOnly and as Cancel for the other button
    // sets.
    default:
        return buttons == MsgButtons::OkOnly ? MsgAnswer::Ok : MsgAnswer::Cancel;
    }
}

QString QtHostServices::InputBox(const QString &prompt, const QString &title,
                                 const QString &defaultText)
{
    QInputDialog dialog(dialogParent());
    dialog.setWindowTitle(title.isEmpty() ? QStringLiteral("Paginor") : title);
    dialog.setLabelText(prompt);
    dialog.setTextValue(defaultText);
    // The window manager cuts a title longer than the box: the box is made wide enough for it,
    // with room for the title bar's icon and buttons.
    QFont titleFont = dialog.font();
    titleFont.setBold(true);
    // The title is measured in the dialog's font made bold. A title 300 pixels wide makes the box
    // at least 460 pixels wide.
    const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(dialog.windowTitle());
    dialog.resize(std::max(dialog.sizeHint().width(), titleWidth + kTitleBarExtras),
                  dialog.sizeHint().height());
    keepKeyboardWithBox(dialog);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // A cancelled dialog and an accepted empty entry both return an empty string.
    return accepted ? dialog.textValue() : QString();
}

std::optional<QString> QtHostServices::ShowOpen(const FileDialog &request)
{
    QFileDialog dialog(dialogParent(), request.title, request.initDir);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    prepareFileDialog(dialog, request);
    // Cancelling, or accepting with nothing selected, gives no value.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

std::optional<QString> QtHostServices::ShowSave(const FileDialog &request)
{
    QFileDialog dialog(dialogParent(), request.title, request.initDir);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    prepareFileDialog(dialog, request);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

bool QtHostServices::ShowFont(FontChoice &choice)
{
    QFont initial(choice.name);
    // A size of zero or below starts the dialog at 10 points.
    initial.setPointSizeF(choice.size > 0 ? choice.size : 10);
    initial.setBold(choice.bold);
    initial.setItalic(choice.italic);
    initial.setUnderline(choice.underline);
    initial.setStrikeOut(choice.strikethru);
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, initial, dialogParent());
    if (!ok)
        return false;
    choice.name = font.family();
    choice.size = font.pointSizeF();
    choice.bold = font.bold();
    choice.italic = font.italic();
    choice.underline = font.underline();
    choice.strikethru = font.strikeOut();
    return true;
}

bool QtHostServices::ShowColor(int32_t &color)
{
    // Red is the low byte, then green, then blue: 255 is pure red, 16711680 pure blue.
    const auto v = static_cast<uint32_t>(color);
    const QColor chosen =
        QColorDialog::getColor(QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF), dialogParent());
    if (!chosen.isValid())
        return false;
    color = chosen.red() + 256 * chosen.green() + 65536 * chosen.blue();
    return true;
}

bool QtHostServices::ShowBookPrint(const BookPrintRequest &request, BookPrintChoice &choice)
{
    return host::askBookPrint(dialogParent(), request, choice);
}

bool QtHostServices::ShowPrint(QPrinter &printer)
{
    QPrintDialog dialog(&printer, dialogParent());
    // The pages were chosen already, and the book's sheets are set up for them.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    return dialog.exec() == QDialog::Accepted;
}

void QtHostServices::ClipboardClear()
{
    QGuiApplication::clipboard()->clear();
}

void QtHostServices::ClipboardSetText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
}

QString QtHostServices::ClipboardGetText()
{
    return QGuiApplication::clipboard()->text();
}

void QtHostServices::SetMousePointer(MousePointer pointer)
{
    // Repeating the current pointer does nothing, so override cursors are not pushed twice.
    if (pointer == m_pointer)
        return;
    if (m_pointer != MousePointer::Default)
        QApplication::restoreOverrideCursor();
    m_pointer = pointer;
    // Only Hourglass pushes an override cursor of its own.
    if (pointer == MousePointer::Hourglass)
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

QString QtHostServices::ConfigDir()
{
    const QString dir = host::settingsFolder();
    // Creates the folder and any missing parents; the path is returned whether or not this
    // succeeded.
    QDir().mkpath(dir);
    return dir;
}

QString QtHostServices::CurrentDir()
{
    return QDir::currentPath();
}

QString QtHostServices::CommandLine()
{
    // Arguments are joined by single spaces without quoting, so one containing a space cannot be
    // told apart from two.
    return m_arguments.join(u' ');
}

double QtHostServices::ScreenWidth()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // With no primary screen, a 1024 by 768 pixel screen is assumed.
    return host::pixelsToTwips(screen ? screen->geometry().width() : 1024);
}

double QtHostServices::ScreenHeight()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return host::pixelsToTwips(screen ? screen->geometry().height() : 768);
}
