#include "windows/editorwindow.h"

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

// Design tops of the "Elementi" frame's lines and buttons, and its height, twips.
constexpr double kElementiLineTops[4] = {300, 500, 700, 900};
constexpr double kElementiButtonTop = 1188;
constexpr double kElementiHeight = 1524;
// Gap kept between a line and the buttons, and below the buttons.
constexpr double kElementiGap = 60;

} // namespace

void EditorWindow::LayoutEditor()
{
    if (isMinimized())
        return;
    const double labelHeight = host::geometryTwips(statusLine).height;
    editorBox->SetWidth(outerWidthTwips() - 2 * editorBox->Left() - 100);
    editorBox->SetHeight(innerHeightTwips() - 120 - labelHeight);
    editorBox->SetRightMargin(0.9 * editorBox->Width());

    if (readingBox->isVisible()) {
        // Period reading: the editor keeps the upper half, the reading box takes the lower.
        readingBox->SetHeight(editorBox->Height() / 2);
        readingBox->SetWidth(editorBox->Width());
        readingBox->SetRightMargin(0.9 * readingBox->Width());
        editorBox->SetHeight(editorBox->Height() - readingBox->Height());
        readingBox->SetTop(editorBox->Top() + editorBox->Height());
    }

    host::setWidthTwips(statusLine, editorBox->Width());
    const auto label = host::geometryTwips(statusLine);

    if (readingButtons[0]->isVisible()) {
        const double buttonWidth = host::geometryTwips(readingButtons[0]).width;
        const int last = m_state.ReadActive != 0 ? 1 : 4;
        for (int i = 0; i <= last; ++i)
            host::setLeftTwips(readingButtons[i], label.left + label.width - (i + 1) * buttonWidth);
    }

    writeStatusLine();

    // Shown (or to be shown with the window): the frame follows the window's size.
    if (elementsFrame->isVisibleTo(this))
        PlaceElementi(m_elementiWidth);

    if (readingLine->isVisible()) {
        const double label3Height = host::geometryTwips(readingLine).height;
        host::setWidthTwips(readingLine, editorBox->Width());
        editorBox->SetHeight(editorBox->Height() - label3Height - 100);
        host::setTopTwips(readingLine, editorBox->Top() + editorBox->Height() + 50);
        readingLine->raise();
    }
}

void EditorWindow::writeStatusLine()
{
    if (editorBox->TextLength() > 50) {
        // The count is a 16-bit field: a longer text shows the largest count it can hold, and
        // the lines past it need no counting. A count that needs much of a big text laid out
        // arrives when the editor has counted it (LinesCounted).
        if (const auto last =
                editorBox->CountedLineFromChar(editorBox->TextLength() - 2, INT16_MAX))
            m_state.LineCount = static_cast<int16_t>(std::min<int32_t>(*last, INT16_MAX));
    }

    // The caret's lines too: far into a big text they come once counted in idle time, so that
    // neither a key nor a command (this runs before every File command) waits for the counting.
    const int32_t caret = editorBox->SelStart();
    const auto firstLine = editorBox->CountedLineFromChar(caret + 1, INT32_MAX);
    const auto lastLine =
        firstLine ? editorBox->CountedLineFromChar(caret + editorBox->SelLength() + 1, INT32_MAX)
                  : std::nullopt;
    if (!firstLine || !lastLine)
        return;
    if (m_state.ReadActive != 0)
        statusLine->setText(readingStatusText(*firstLine, *lastLine, m_state.LineCount));
    else if (m_state.EolClickMode == 0)
        statusLine->setText(caretStatusText(*firstLine, m_state.LineCount, caret));
}

void EditorWindow::HideElementi()
{
    elementsFrame->hide();
}

void EditorWindow::PlaceElementi(double width)
{
    m_elementiWidth = width;
    // Each line under the one above it, however tall its font makes it.
    double bottom = 0;
    for (int i = 0; i < 4; ++i) {
        const double height = host::pixelsToTwips(elementLabels[i]->sizeHint().height());
        const double top = std::max(kElementiLineTops[i], bottom);
        host::setTopTwips(elementLabels[i], top);
        bottom = top + height;
    }
    const double buttonTop = std::max(kElementiButtonTop, bottom + kElementiGap);
    double frameHeight = kElementiHeight;
    for (QPushButton *button : elementButtons) {
        host::setTopTwips(button, buttonTop);
        frameHeight =
            std::max(frameHeight, buttonTop + host::geometryTwips(button).height + kElementiGap);
    }

    // Centred on the window, below the editor's top; moved (and at worst narrowed) to fit.
    const auto client = host::geometryTwips(centralWidget());
    const double w = std::min(width, client.width);
    const double h = std::min(frameHeight, client.height);
    const double left = std::clamp((outerWidthTwips() - width) / 2, 0.0, client.width - w);
    const double top = std::clamp(editorBox->Top() + 100, 0.0, client.height - h);
    host::setGeometryTwips(elementsFrame, {left, top, w, h});
}
