/*
 * Builds the library window from four controls placed in twips: a bookshelf picture, a drive
 * combo, a folder list and a file list. A folder change flows from FolderList::pathChanged to
 * FolderChange, which updates the drive shown and reloads the file list with kFolderPattern. A
 * drive choice sets the folder to the drive's root and lists all files. Pointer moves over the
 * picture go through shelfMouseMove, which sets the file pattern and colours. Choosing a file
 * writes its full path into state.folders.libraryChoice, closes the window and hands the focus
 * back to the editor.
 */
#include "windows/librarywindow.h"

#include "host/twips.h"
#include "state/appstate.h"

#include <QAbstractItemView>
#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStorageInfo>
#include <QStyle>
#include <QSvgRenderer>

namespace {

const QString kCaption = QStringLiteral("Libri in Biblioteca");
const QString kPicture = QStringLiteral(":/pictures/bookshelf.svg");
const QString kPointer = QStringLiteral(":/pictures/shelfpointer.svg");

// Design sizes, twips.
constexpr host::TwipsRect kShelfPicture{0, 36, 4512, 2940};
constexpr host::TwipsRect kDrive1{0, 2916, 2028, 288};
constexpr host::TwipsRect kDir1{0, 3312, 2028, 1752};
constexpr host::TwipsRect kFile1{2052, 2916, 2424, 2160};
// The inside of the window: as wide as the picture, as high as the lists reach.
constexpr double kClientWidth = 4512;
constexpr double kClientHeight = 5076;

constexpr int kPointerSize = 32;
constexpr QPoint kPointerHotSpot{12, 12}; // the centre of the lens

QColor toQColor(int32_t v)
{
    // The red part is in the low byte. For example, 0x0000FF gives red 255, green 0, blue 0, and
    // 0xFFFFFF gives white.
    return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

QCursor shelfPointer()
{
    QPixmap pixmap(kPointerSize, kPointerSize);
    // The pixmap is cleared first, so any part the SVG leaves bare stays see-through.
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(kPointer);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    painter.end();
    // The hot spot is the point a click acts on. It sits at the lens rather than at the top-left
    // corner.
    return QCursor(pixmap, kPointerHotSpot.x(), kPointerHotSpot.y());
}

bool isEnter(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// Names sorted as the lists show them.
QStringList sortedNames(const QStringList &names)
{
    // Uses filesMatching with "*", so the folder list comes out in the same order as the file
    // list.
    return filesMatching(names, QStringLiteral("*"));
}

} // namespace

// ---------------------------------------------------------------------------------------------

ShelfPicture::ShelfPicture(QWidget *parent)
    : QWidget(parent), m_renderer(new QSvgRenderer(kPicture, this))
{
    // Tracking delivers mouseMoveEvent with no button held, so the filter follows the pointer as
    // it hovers.
    setMouseTracking(true);
    setCursor(shelfPointer());
}

void ShelfPicture::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_renderer->render(&painter, rect());
}

void ShelfPicture::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF p = event->position();
    // Positions are sent in twips, the same unit as the design coordinates.
    emit mouseMoved(host::pixelsToTwips(p.x()), host::pixelsToTwips(p.y()));
}

void ShelfPicture::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
}

void ShelfPicture::mouseReleaseEvent(QMouseEvent *event)
{
    // A click needs a left press and a left release on this widget, with the release still inside
    // it. Dragging off the widget and letting go cancels the click.
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    m_pressed = false;
    if (rect().contains(event->position().toPoint()))
        emit clicked();
}

// ---------------------------------------------------------------------------------------------

DriveList::DriveList(QWidget *parent) : QComboBox(parent)
{
    QList<Volume> mounted;
    for (const QStorageInfo &info : QStorageInfo::mountedVolumes()) {
        // Volumes that are not valid or not ready are left out before libraryVolumes chooses and
        // orders the list.
        if (info.isValid() && info.isReady())
            mounted.append({info.rootPath(), QString::fromLatin1(info.fileSystemType())});
    }
    m_volumes = libraryVolumes(mounted);
    // When nothing qualifies, "/" is listed alone, so the combo has at least one entry.
    if (m_volumes.isEmpty())
        m_volumes.append({QStringLiteral("/"), QString()});
    for (const Volume &v : m_volumes)
        addItem(style()->standardIcon(QStyle::SP_DriveHDIcon), v.rootPath);
    connect(this, &QComboBox::activated, this, [this](int index) {
        // The index is checked against m_volumes, so an out-of-range index emits nothing.
        if (index >= 0 && index < m_volumes.size())
            emit driveChosen(m_volumes[index].rootPath);
    });
}

QStringList DriveList::drives() const
{
    QStringList roots;
    for (const Volume &v : m_volumes)
        roots.append(v.rootPath);
    return roots;
}

void DriveList::showVolumeOf(const QString &folder)
{
    // volumeOf picks the volume that holds folder, and its root is found by position in drives().
    // A root that is not listed leaves the combo as it is.
    const int index = drives().indexOf(volumeOf(folder, m_volumes));
    if (index < 0)
        return;
    // Signals are blocked, so anything listening on the combo does not take the update for a
    // user's choice.
    const QSignalBlocker quiet(this);
    setCurrentIndex(index);
}

// ---------------------------------------------------------------------------------------------

FolderList::FolderList(QWidget *parent) : QListWidget(parent)
{
    // The path comes from the item's UserRole data, not from its indented text.
    connect(this, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { SetPath(entryPath(row(item))); });
}

bool FolderList::SetPath(const QString &folder)
{
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.isDir())
        return false;
    // cleanPath drops a trailing "/" and resolves "." and "..", so "/usr/share/" and "/usr/share"
    // compare equal. The same folder returns true with no rebuild and no signal.
    const QString path = QDir::cleanPath(info.absoluteFilePath());
    if (path == m_path)
        return true;
    m_path = path;
    rebuild();
    emit pathChanged();
    return true;
}

QString FolderList::entryPath(int row) const
{
    const QListWidgetItem *it = item(row);
    return it ? it->data(Qt::UserRole).toString() : QString();
}

void FolderList::rebuild()
{
    clear();
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    auto add = [this](const QIcon &icon, int level, const QString &name, const QString &path) {
        // Two spaces of indent per level. The full path is kept in UserRole for entryPath.
        auto *it = new QListWidgetItem(icon, QString(level * 2, u' ') + name, this);
        it->setData(Qt::UserRole, path);
        return it;
    };

    // The way down from "/", then what lies below the current folder.
    add(open, 0, QStringLiteral("/"), QStringLiteral("/"));
    QString path;
    // Worked example: "/usr/share" gives the rows "/" (level 0), "usr" (level 1, /usr) and "share"
    // (level 2, /usr/share). Row 2 is the current one, and the subfolders follow at level 3 as
    // /usr/share/<name>.
    const QStringList parts = m_path.split(u'/', Qt::SkipEmptyParts);
    for (int i = 0; i < parts.size(); ++i) {
        path += u'/' + parts[i];
        add(open, i + 1, parts[i], path);
    }
    const int current = count() - 1;
    // Only "/" ends with a slash, so base never gives "//name".
    const QString base = m_path.endsWith(u'/') ? m_path : m_path + u'/';
    const QStringList subfolders = QDir(m_path).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : sortedNames(subfolders))
        add(closed, int(parts.size()) + 1, name, base + name);
    // Selects the current folder's row, the last one on the way down.
    setCurrentRow(current);
}

void FolderList::keyPressEvent(QKeyEvent *event)
{
    // Enter opens the highlighted entry as a double click does. Other keys keep QListWidget's
    // behaviour.
    if (isEnter(event) && currentRow() >= 0) {
        SetPath(entryPath(currentRow()));
        return;
    }
    QListWidget::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------

FileList::FileList(QWidget *parent) : QListWidget(parent)
{
    // Applies the defaults, black names on white, to the palette.
    SetForeColor(m_foreColor);
    SetBackColor(m_backColor);
}

void FileList::SetPath(const QString &folder)
{
    m_path = folder;
    Refresh();
}

void FileList::SetPattern(const QString &pattern)
{
    m_pattern = pattern;
    Refresh();
}

void FileList::Refresh()
{
    clear();
    if (m_path.isEmpty())
        return;
    // An empty path lists nothing. Otherwise the folder's files are passed through filesMatching
    // with m_pattern.
    addItems(filesMatching(QDir(m_path).entryList(QDir::Files), m_pattern));
}

QStringList FileList::names() const
{
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out.append(item(i)->text());
    return out;
}

QString FileList::FileName() const
{
    const QListWidgetItem *it = currentItem();
    // A current item can exist without being selected, and then no file counts as chosen.
    return it && it->isSelected() ? it->text() : QString();
}

void FileList::SetForeColor(int32_t color)
{
    m_foreColor = color;
    // Only one palette role is changed, so the others keep their values.
    QPalette p = palette();
    p.setColor(QPalette::Text, toQColor(color));
    setPalette(p);
}

void FileList::SetBackColor(int32_t color)
{
    m_backColor = color;
    QPalette p = palette();
    p.setColor(QPalette::Base, toQColor(color));
    setPalette(p);
}

void FileList::keyPressEvent(QKeyEvent *event)
{
    // Enter is consumed here and raised as enterPressed, which is connected to ChooseFile.
    if (isEnter(event)) {
        emit enterPressed();
        return;
    }
    QListWidget::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------

LibraryWindow::LibraryWindow(QWidget &editor, AppState &state)
    : QWidget(&editor, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_editor(editor), m_state(state)
{
    // Deleted when closed, so openLibraryWindow then builds a new window.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kCaption);

    m_shelfPicture = new ShelfPicture(this);
    m_driveList = new DriveList(this);
    m_folderList = new FolderList(this);
    m_fileList = new FileList(this);
    host::setGeometryTwips(m_shelfPicture, kShelfPicture);
    host::setGeometryTwips(m_driveList, kDrive1);
    host::setGeometryTwips(m_folderList, kDir1);
    host::setGeometryTwips(m_fileList, kFile1);
    m_shelfPicture->setAccessibleName(QStringLiteral("Libreria"));
    m_driveList->setAccessibleName(QStringLiteral("Unità"));
    m_driveList->view()->setAccessibleName(QStringLiteral("Elenco delle unità"));
    m_folderList->setAccessibleName(QStringLiteral("Cartelle"));
    m_fileList->setAccessibleName(QStringLiteral("File"));
    m_fileList->setAccessibleDescription(QStringLiteral("Un doppio clic apre il file"));

    QFont fileFont(QStringLiteral("MS Sans Serif"));
    fileFont.setPointSizeF(7.8);
    fileFont.setBold(true);
    m_fileList->setFont(fileFont);
    m_fileList->SetForeColor(paletteColor(0));
    m_fileList->SetBackColor(paletteColor(15));

    // A fixed size, because the controls sit at fixed twip positions.
    setFixedSize(host::twipsToPixels(kClientWidth), host::twipsToPixels(kClientHeight));

    connect(m_shelfPicture, &ShelfPicture::mouseMoved, this, &LibraryWindow::PictureMouseMove);
    connect(m_shelfPicture, &ShelfPicture::clicked, this, &LibraryWindow::PictureClick);
    connect(m_driveList, &DriveList::driveChosen, this, &LibraryWindow::DriveChange);
    connect(m_folderList, &FolderList::pathChanged, this, &LibraryWindow::FolderChange);
    connect(m_fileList, &QListWidget::itemDoubleClicked, this, &LibraryWindow::ChooseFile);
    connect(m_fileList, &FileList::enterPressed, this, &LibraryWindow::ChooseFile);

    // The window is filled before it is first shown, whether or not the system then makes it
    // the active one.
    Activate();
}

void LibraryWindow::Activate()
{
    move(m_editor.pos());
    m_filterLocked = false;
    // SetPath does nothing and emits nothing when the start folder is the one already shown, so
    // activating the window again does not reload the lists.
    m_folderList->SetPath(libraryStartFolder(m_state.folders.libraryDir, QDir::homePath()));
}

void LibraryWindow::FolderChange()
{
    // Each of SetPath and SetPattern re-reads the folder.
    m_driveList->showVolumeOf(m_folderList->Path());
    m_fileList->SetPath(m_folderList->Path());
    m_fileList->SetPattern(QString::fromUtf16(kFolderPattern));
}

void LibraryWindow::DriveChange(const QString &root)
{
    m_folderList->SetPath(root);
    // The order matters. SetPath emits pathChanged, and FolderChange sets kFolderPattern. The
    // all-files pattern set here comes afterwards and wins. When the root is already shown, only
    // the pattern changes.
    m_fileList->SetPattern(QString::fromUtf16(kAllFilesPattern));
}

void LibraryWindow::ChooseFile()
{
    const QString name = m_fileList->FileName();
    // Enter can arrive with nothing selected, and then the name is empty.
    if (name.isEmpty())
        return;
    QString folder = m_fileList->Path();
    // Joins with a single slash: "/" stays as it is, and "/usr/share" becomes "/usr/share/".
    if (!folder.endsWith(u'/'))
        folder += u'/';
    m_state.folders.libraryChoice = folder + name;
    // With WA_DeleteOnClose, close() schedules the deletion, so m_editor is still used safely
    // below.
    close();
    m_editor.raise();
    m_editor.activateWindow();
}

void LibraryWindow::PictureClick()
{
    if (m_filterLocked) {
        m_filterLocked = false;
        m_fileList->SetForeColor(paletteColor(0));
    } else {
        m_filterLocked = true;
        m_fileList->SetForeColor(paletteColor(12)); // red names: the filter is frozen
    }
}

void LibraryWindow::PictureMouseMove(double x, double y)
{
    // Nothing changes unless shelfMouseMove reports a repaint. An empty pattern keeps the current
    // one.
    const ShelfMove shelfMove = shelfMouseMove(flag(m_filterLocked), m_shelfColumn, x, y);
    if (!shelfMove.repaint)
        return;
    m_fileList->SetBackColor(paletteColor(15));
    if (!shelfMove.pattern.isEmpty())
        m_fileList->SetPattern(shelfMove.pattern);
    // The background is reset first, then set to palette colour 8 when the new pattern leaves the
    // list empty.
    if (m_fileList->ListCount() == 0)
        m_fileList->SetBackColor(paletteColor(8));
}

void LibraryWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // ActivationChange comes both on gaining and on losing activation. isActiveWindow keeps only
    // gaining.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Activate();
}

// ---------------------------------------------------------------------------------------------

void openLibraryWindow(QWidget &editor, AppState &state)
{
    LibraryWindow *window = nullptr;
    for (LibraryWindow *open :
         editor.findChildren<LibraryWindow *>(QString(), Qt::FindDirectChildrenOnly)) {
        // Only visible direct children of editor are reused. If several are visible, the last one
        // found is used, and with none a new window is built.
        if (open->isVisible())
            window = open;
    }
    if (!window)
        window = new LibraryWindow(editor, state);
    window->show();
    window->raise();
    window->activateWindow();
}
