#pragma once

#include "documents/shelf.h"

#include <QComboBox>
#include <QListWidget>
#include <QWidget>
#include <cstdint>

struct AppState;
class QSvgRenderer;

// The bookshelf picture, painted at the size of the widget. Reports pointer moves (with no
// button held too) and left-button clicks, in twips relative to the picture.
class ShelfPicture : public QWidget {
    Q_OBJECT
public:
    explicit ShelfPicture(QWidget *parent = nullptr);

signals:
    void mouseMoved(double xTwips, double yTwips);
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QSvgRenderer *m_renderer = nullptr;
    bool m_pressed = false;
};

// The drive list: the mounted volumes, "/" first. Choosing one emits driveChosen with its root.
class DriveList : public QComboBox {
    Q_OBJECT
public:
    explicit DriveList(QWidget *parent = nullptr);

    // Root folders of the volumes listed.
    QStringList drives() const;
    // Shows the volume that holds folder, without announcing a choice.
    void showVolumeOf(const QString &folder);

signals:
    void driveChosen(const QString &root);

private:
    QList<Volume> m_volumes;
};

// The folder list: the folders from "/" down to the current one, then the current one's
// subfolders. A double click or Enter on an entry makes it the current folder.
class FolderList : public QListWidget {
    Q_OBJECT
public:
    explicit FolderList(QWidget *parent = nullptr);

    // The current folder, without a final "/" except for "/" itself.
    QString Path() const { return m_path; }
    // Makes folder current and, when that changes the folder shown, emits pathChanged. False,
    // with nothing changed, when folder is not an existing folder.
    bool SetPath(const QString &folder);
    // The full path of entry row.
    QString entryPath(int row) const;

signals:
    void pathChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void rebuild();

    QString m_path;
};

// The file list: the files of one folder that match a pattern, sorted without regard to case.
// Colours are longs, red + 256 green + 65536 blue.
class FileList : public QListWidget {
    Q_OBJECT
public:
    explicit FileList(QWidget *parent = nullptr);

    QString Path() const { return m_path; }
    void SetPath(const QString &folder);
    QString Pattern() const { return m_pattern; }
    void SetPattern(const QString &pattern);
    // Re-reads the folder.
    void Refresh();

    int ListCount() const { return count(); }
    QStringList names() const;
    // The name of the selected entry, "" when none is selected.
    QString FileName() const;

    int32_t ForeColor() const { return m_foreColor; }
    void SetForeColor(int32_t color);
    int32_t BackColor() const { return m_backColor; }
    void SetBackColor(int32_t color);

signals:
    // Enter typed in the list (character 13).
    void enterPressed();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString m_path;
    QString m_pattern = QString::fromUtf16(kAllFilesPattern);
    int32_t m_foreColor = 0;
    int32_t m_backColor = 0xFFFFFF;
};

// The library window: a folder shown over the picture of a bookshelf, whose columns filter the
// file list by the initial letter of the names. Choosing a file puts its path into
// folders.libraryChoice and closes the window; the editor opens it when it has the focus again.
// Geometry is in twips.
class LibraryWindow : public QWidget {
    Q_OBJECT
public:
    // A window of the editor window editor; the choice goes into state.
    LibraryWindow(QWidget &editor, AppState &state);

    // Every time the window becomes the active one: onto the editor's top-left corner, filter
    // released, folders.libraryDir shown (an empty or vanished folders.libraryDir shows its nearest
    // existing ancestor, or the home folder).
    void Activate();
    // folderList changed: the file list follows it, with the pattern for documents.
    void FolderChange();
    // A volume was chosen in driveList: its root, and all files.
    void DriveChange(const QString &root);
    // Double click or Enter in fileList: hands the selected file over and closes the window.
    // Nothing happens while no file is selected.
    void ChooseFile();
    // Click on the picture: freezes the filter, or releases it.
    void PictureClick();
    // Pointer over the picture at x, y (twips relative to the picture).
    void PictureMouseMove(double x, double y);

    // The shelf filter is frozen (a click on the picture froze it).
    bool FilterLocked() const { return m_filterLocked; }

protected:
    void changeEvent(QEvent *event) override;

private:
    QWidget &m_editor;
    AppState &m_state;
    bool m_filterLocked = false;
    int16_t m_shelfColumn = 0; // column of the last pointer move, 0 = none

    // Controls. The window suites reach them through LibraryWindowControls.
    friend struct LibraryWindowControls;
    ShelfPicture *m_shelfPicture = nullptr;
    DriveList *m_driveList = nullptr;
    FolderList *m_folderList = nullptr;
    FileList *m_fileList = nullptr;
};

// "Apri Biblioteca": creates and shows the library window, or brings it forward when it is
// already open. It starts in folders.libraryDir and does not wait for the user.
void openLibraryWindow(QWidget &editor, AppState &state);
