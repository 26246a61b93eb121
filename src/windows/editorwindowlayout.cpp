#include "windows/editorwindow.h"

#include "book/bookcommands.h"
#include "editing/statusline.h"
#include "host/richtextbox.h"
#include "host/twips.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>
#include <cstdint>

namespace {

// The "Elementi" frame's design geometry, twips: the frame (where it stands until it is first
// placed), its four lines one under the other, and its two buttons side by side under them.
constexpr host::TwipsRect kElementiFrame = {3708, 900, 3612, 1524};
constexpr double kElementiLineLeft = 120;
constexpr double kElementiLineTops[4] = {300, 500, 700, 900};
constexpr double kElementiLineWidth = 1000;
constexpr double kElementiLineHeight = 200;
constexpr double kElementiButtonLefts[2] = {120, 1332};
constexpr double kElementiButtonTop = 1188;
constexpr double kElementiButtonWidth = 1092;
constexpr double kElementiButtonHeight = 220;
// Gap kept between a line and the buttons, and below the buttons.
constexpr double kElementiGap = 60;

QFont elementiFont(double points)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(true);
    return font;
}

} // namespace

void EditorWindow::LayoutEditor()
{
    if (isMinimized())
        return;
    const double labelHeight = host::geometryTwips(m_statusLine).height;
    m_editorBox->SetWidth(outerWidthTwips() - 2 * m_editorBox->Left() - 100);
    m_editorBox->SetHeight(innerHeightTwips() - 120 - labelHeight);
    m_editorBox->SetRightMargin(0.9 * m_editorBox->Width());

    if (m_readingBox->isVisible()) {
        // Period reading: the editor keeps the upper half, the reading box takes the lower.
        m_readingBox->SetHeight(m_editorBox->Height() / 2);
        m_readingBox->SetWidth(m_editorBox->Width());
        m_readingBox->SetRightMargin(0.9 * m_readingBox->Width());
        m_editorBox->SetHeight(m_editorBox->Height() - m_readingBox->Height());
        m_readingBox->SetTop(m_editorBox->Top() + m_editorBox->Height());
    }

    host::setWidthTwips(m_statusLine, m_editorBox->Width());
    const auto label = host::geometryTwips(m_statusLine);

    if (m_readingButtons[0]->isVisible()) {
        const double buttonWidth = host::geometryTwips(m_readingButtons[0]).width;
        const int last = m_state.reading.active ? 1 : 4;
        for (int i = 0; i <= last; ++i)
            host::setLeftTwips(m_readingButtons[i],
                               label.left + label.width - (i + 1) * buttonWidth);
    }

    writeStatusLine();

    // Shown (or to be shown with the window): the frame follows the window's size.
    if (m_elementsFrame->isVisibleTo(this))
        PlaceElementi(m_elementiWidth);

    if (m_readingLine->isVisible()) {
        const double label3Height = host::geometryTwips(m_readingLine).height;
        host::setWidthTwips(m_readingLine, m_editorBox->Width());
        m_editorBox->SetHeight(m_editorBox->Height() - label3Height - 100);
        host::setTopTwips(m_readingLine, m_editorBox->Top() + m_editorBox->Height() + 50);
        m_readingLine->raise();
    }
}

void EditorWindow::writeStatusLine()
{
    if (m_editorBox->TextLength() > 50) {
        // The count is a 16-bit field: a longer text shows the largest count it can hold, and
        // the lines past it need no counting. A count that needs much of a big text laid out
        // arrives when the editor has counted it (LinesCounted).
        if (const auto last =
                m_editorBox->CountedLineFromChar(m_editorBox->TextLength() - 2, INT16_MAX))
            m_state.editor.lineCount = static_cast<int16_t>(std::min<int32_t>(*last, INT16_MAX));
    }

    // The caret's lines too: far into a big text they come once counted in idle time, so that
    // neither a key nor a command (this runs before every File command) waits for the counting.
    const int32_t caret = m_editorBox->SelStart();
    const auto firstLine = m_editorBox->CountedLineFromChar(caret + 1, INT32_MAX);
    const auto lastLine =
        firstLine
            ? m_editorBox->CountedLineFromChar(caret + m_editorBox->SelLength() + 1, INT32_MAX)
            : std::nullopt;
    if (!firstLine || !lastLine)
        return;
    if (m_state.reading.active)
        m_statusLine->setText(readingStatusText(*firstLine, *lastLine, m_state.editor.lineCount));
    else if (m_state.editor.eolClickMode == 0)
        m_statusLine->setText(caretStatusText(*firstLine, m_state.editor.lineCount, caret));
}

void EditorWindow::buildElementi(QWidget *client)
{
    m_elementsFrame = new QGroupBox(client);
    QGroupBox *frame = m_elementsFrame;
    // The caption keeps clear of the frame's left edge. (A style sheet no longer hands the
    // frame's white text down to its lines: they say it themselves.)
    frame->setStyleSheet(QStringLiteral(
        "QGroupBox::title { subcontrol-origin: margin; left: 6px; } QLabel { color: white; }"));
    host::setGeometryTwips(frame, kElementiFrame);
    m_elementiWidth = kElementiFrame.width;
    frame->setAccessibleName(QStringLiteral("Elementi"));
    frame->hide();
    frame->setFont(elementiFont(9));
    frame->setAutoFillBackground(true);
    QPalette green = frame->palette();
    green.setColor(QPalette::Window, QColor(0, 128, 0));
    green.setColor(QPalette::WindowText, Qt::white);
    frame->setPalette(green);

    const double sizes[4] = {10.2, 7.8, 7.8, 7.8};
    for (int i = 0; i < 4; ++i) {
        auto *label = new QLabel(frame);
        label->setFont(elementiFont(sizes[i]));
        host::setGeometryTwips(label, {kElementiLineLeft, kElementiLineTops[i], kElementiLineWidth,
                                       kElementiLineHeight});
        m_elementLabels[i] = label;
    }
    const char *captions[2] = {"OK", "Apri Libro"};
    for (int i = 0; i < 2; ++i) {
        auto *button = new QPushButton(QString::fromUtf8(captions[i]), frame);
        button->setFont(elementiFont(7.8));
        host::setGeometryTwips(button, {kElementiButtonLefts[i], kElementiButtonTop,
                                        kElementiButtonWidth, kElementiButtonHeight});
        m_elementButtons[i] = button;
    }
    connect(m_elementButtons[0], &QPushButton::clicked, frame, &QWidget::hide);
    connect(m_elementButtons[1], &QPushButton::clicked, frame, [this] {
        m_elementsFrame->hide();
        BookCommand(*this, BookItem::Open);
    });
}

void EditorWindow::ShowElementi(const Elementi &elementi)
{
    // The frame's caption shows the path as it is ("&" is no key of a group's title).
    m_elementsFrame->setTitle(QString(elementi.title).replace(u'&', QStringLiteral("&&")));
    auto autoSized = [](QLabel *label, const QString &text) {
        label->setText(text);
        label->adjustSize();
        return host::pixelsToTwips(label->sizeHint().width());
    };
    // As wide as the longer of the path (the title, in the first line's font) and the first line.
    const double pathWidth = autoSized(m_elementLabels[0], elementi.title);
    const double titleWidth = autoSized(m_elementLabels[0], elementi.lines[0]);
    for (int i = 1; i < 4; ++i)
        autoSized(m_elementLabels[i], elementi.lines[i]);
    PlaceElementi(std::max(pathWidth, titleWidth) + 500);
    m_elementsFrame->show();
    m_elementsFrame->raise();
}

void EditorWindow::HideElementi()
{
    m_elementsFrame->hide();
}

void EditorWindow::PlaceElementi(double width)
{
    m_elementiWidth = width;
    // Each line under the one above it, however tall its font makes it.
    double bottom = 0;
    for (int i = 0; i < 4; ++i) {
        const double height = host::pixelsToTwips(m_elementLabels[i]->sizeHint().height());
        const double top = std::max(kElementiLineTops[i], bottom);
        host::setTopTwips(m_elementLabels[i], top);
        bottom = top + height;
    }
    const double buttonTop = std::max(kElementiButtonTop, bottom + kElementiGap);
    double frameHeight = kElementiFrame.height;
    for (QPushButton *button : m_elementButtons) {
        host::setTopTwips(button, buttonTop);
        frameHeight =
            std::max(frameHeight, buttonTop + host::geometryTwips(button).height + kElementiGap);
    }

    // Centred on the window, below the editor's top; moved (and at worst narrowed) to fit.
    const auto client = host::geometryTwips(centralWidget());
    const double w = std::min(width, client.width);
    const double h = std::min(frameHeight, client.height);
    const double left = std::clamp((outerWidthTwips() - width) / 2, 0.0, client.width - w);
    const double top = std::clamp(m_editorBox->Top() + 100, 0.0, client.height - h);
    host::setGeometryTwips(m_elementsFrame, {left, top, w, h});
}
