#pragma once

#include <QDialog>
#include <array>

class HostServices;
class QLabel;
class QPushButton;

// The About window: the program's name, its motto and what it is for. At start-up it is also
// the opening screen whose place and size the editor takes over. OK closes it for good.
class AboutWindow : public QDialog {
    Q_OBJECT
public:
    explicit AboutWindow(HostServices &host, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void layoutWindow(HostServices &host);

    // Controls. The window suites reach them through AboutWindowControls.
    friend struct AboutWindowControls;
    QLabel *m_leftIcon = nullptr;
    QLabel *m_rightIcon = nullptr;
    std::array<QLabel *, 3> m_aboutLabels{}; // title, motto, text block
    QPushButton *m_okButton = nullptr;
};

inline constexpr const char *kAboutTitle = "PAGINOR by Team Paginor ";
