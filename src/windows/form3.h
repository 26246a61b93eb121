#pragma once

#include <QDialog>
#include <array>

class HostServices;
class QLabel;
class QPushButton;

// The About window: the program's name, its motto and what it is for. At start-up it is also
// the opening screen whose place and size the editor takes over. OK closes it for good.
class Form3 : public QDialog {
    Q_OBJECT
public:
    explicit Form3(HostServices &host, QWidget *parent = nullptr);

    QLabel *Image1 = nullptr;
    QLabel *Image2 = nullptr;
    std::array<QLabel *, 3> Lbl_About{}; // title, motto, text block
    QPushButton *Cmd_OK = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void layoutWindow(HostServices &host);
};

inline constexpr const char *kAboutTitle = "PAGINOR by Team Paginor ";
