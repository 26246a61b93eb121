/*
 * Builds the floating find-and-replace panel over the editor and serves its boxes and options to
 * the find code through the FindPanelView methods. The constructor creates all the controls and
 * wires the buttons, the Return key and the control-character labels to FindPanelClick and
 * ControlCharacterClick with the shared EditorView. It then lays them out once with placeControls
 * and hides the panel. Text passing through the search and replace boxes goes through shown and
 * unshown, so the find code sees real control characters while the single-line boxes show symbols.
 * Open places the panel at the editor's corner, and from then on each selection change queues
 * keepSelectionInView; the drag origin and the focused box are kept in the shared AppState.
 */
#include "windows/findpanel.h"

#include "editing/findreplace.h"
#include "host/richtextbox.h"
#include "host/twips.h"
#include "state/appstate.h"
#include "views/editorview.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

namespace {

// The control characters a single-line box cannot show, and the symbols that stand for them.
constexpr std::array<std::pair<char16_t, char16_t>, 3> kShown{
    {{u'\r', u'\u240D'}, {u'\n', u'\u240A'}, {u'\f', u'\u240C'}}};

// Each pair of kShown is replaced in turn, so "a\r\nb" comes back as "a", U+240D, U+240A, "b".
QString shown(QString text)
{
    for (const auto &[character, symbol] : kShown)
        text.replace(QChar(character), QChar(symbol));
    return text;
}

// The reverse of shown, so a symbol typed into a box by hand is also read as its control
// character.
QString unshown(QString text)
{
    for (const auto &[character, symbol] : kShown)
        text.replace(QChar(symbol), QChar(character));
    return text;
}

// A bordered label that acts as a button; pressing it does not start dragging the panel.
class LabelButton : public QLabel {
public:
    // The callback runs only on release. Press and move are accepted here so they never reach the
    // FindPanel underneath, whose handlers would record or perform a drag.
    LabelButton(const QString &caption, QWidget *parent, std::function<void()> clicked)
        : QLabel(caption, parent), m_clicked(std::move(clicked))
    {
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setAlignment(Qt::AlignCenter);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseMoveEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The click counts only when the release falls inside the label, so pressing and sliding
        // off cancels it.
        if (rect().contains(event->position().toPoint()))
            m_clicked();
    }

private:
    std::function<void()> m_clicked;
};

// Dragging moves the panel only past this many twips in an axis, so a click does not nudge it.
constexpr double kDragDeadZone = 50;

} // namespace

FindPanel::FindPanel(EditorView &editor, QWidget *parent)
    : QGroupBox(QStringLiteral("Cerca - Cambia"), parent), m_editor(editor)
{
    // The small font is set before placeControls, which measures every row and caption with it.
    QFont small = font();
    small.setPointSizeF(7.5);
    setFont(small);
    setAutoFillBackground(true);
    setCursor(Qt::SizeAllCursor);

    const char *labels[2] = {"Cerca:", "Cambia con:"};
    for (int i = 0; i < 2; ++i)
        m_boxLabels[i] = new QLabel(QString::fromUtf8(labels[i]), this);
    m_searchBox = new QLineEdit(this);
    m_replaceBox = new QLineEdit(this);
    m_searchBox->setAccessibleName(QStringLiteral("Testo da cercare"));
    m_replaceBox->setAccessibleName(QStringLiteral("Testo con cui cambiare"));
    m_replaceBox->setAccessibleDescription(QStringLiteral("Prende il posto del testo trovato"));
    for (QLineEdit *box : {m_searchBox, m_replaceBox}) {
        box->setCursor(Qt::IBeamCursor);
        // The filter lets eventFilter note which of the two boxes took focus last.
        box->installEventFilter(this);
    }
    // Return in the search box runs the Find command; Return in the replacement box is not
    // connected.
    connect(m_searchBox, &QLineEdit::returnPressed, this,
            [this] { FindPanelClick(m_editor, FindButton::Find); });

    m_replaceWithClipboard = new QCheckBox(QStringLiteral("Cambia con"), this);
    m_replaceWithClipboard->setAccessibleName(QStringLiteral("Cambia con gli appunti"));
    m_clipboardBox = new RichTextBox(this);
    // The clipboard box only shows text, and with both scroll bars off it stays a single row.
    m_clipboardBox->SetLocked(true);
    m_clipboardBox->setAccessibleName(QStringLiteral("Testo degli appunti"));
    m_clipboardBox->setAccessibleDescription(
        QStringLiteral("Con \"Cambia con\" spuntato prende il posto del testo trovato"));
    m_clipboardBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_clipboardBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_clipboardBox->setCursor(Qt::ArrowCursor);

    m_controlCharsLabel = new QLabel(QStringLiteral("Caratteri di controllo:"), this);
    const char *eol[4] = {"EOL", "LF", "CR", "FF"};
    for (int i = 0; i < 4; ++i)
        m_controlCharLabels[i] = new LabelButton(QString::fromUtf8(eol[i]), this,
                                                 [this, i] { ControlCharacterClick(m_editor, i); });
    const char *eolNames[4] = {"Fine riga (EOL)", "Avanzamento riga (LF)", "Ritorno carrello (CR)",
                               "Salto pagina (FF)"};
    for (int i = 0; i < 4; ++i)
        m_controlCharLabels[i]->setAccessibleName(QString::fromUtf8(eolNames[i]));

    m_fromStartCheck = new QCheckBox(QStringLiteral("Da capo"), this);
    m_replaceAllCheck = new QCheckBox(QStringLiteral("Cambia tutti"), this);
    m_wholeWordCheck = new QCheckBox(QStringLiteral("Perola esatta"), this);

    const char *buttons[4] = {"Cerca", "Cambia", "Prossimo", "Torna"};
    for (int i = 0; i < 4; ++i) {
        m_findButtons[i] = new QPushButton(QString::fromUtf8(buttons[i]), this);
        m_findButtons[i]->setAutoDefault(false);
        // Button i sends FindButton i, so the captions' order must follow the enum's order.
        connect(m_findButtons[i], &QPushButton::clicked, this,
                [this, i] { FindPanelClick(m_editor, static_cast<FindButton>(i)); });
    }
    placeControls();
    // A hit selected while the panel is shown must not lie under it: once the editor has scrolled
    // to the hit, the panel gets out of its way.
    connect(&editor.Editor(), &QTextEdit::selectionChanged, this, [this] {
        if (isVisible())
            QTimer::singleShot(0, this, &FindPanel::keepSelectionInView);
    });
    // These children would otherwise inherit the panel's move cursor, which is meant only for its
    // bare surface.
    for (QWidget *w : std::initializer_list<QWidget *>{
             m_replaceWithClipboard, m_fromStartCheck, m_replaceAllCheck, m_wholeWordCheck,
             m_findButtons[0], m_findButtons[1], m_findButtons[2], m_findButtons[3], m_boxLabels[0],
             m_boxLabels[1], m_controlCharsLabel})
        w->setCursor(Qt::ArrowCursor);
    // Hidden until Open, and while hidden the selection handler queues nothing.
    hide();
}

void FindPanel::placeControls()
{
    // Rows under the caption, each as tall as the font needs; the panel keeps its design size
    // unless its captions need more room.
    const QFontMetrics fm(font());
    const int gap = 4;
    const int row = fm.height() + 8;
    const int left = 6;
    const auto textWidth = [&fm](const QString &text) { return fm.horizontalAdvance(text) + 6; };
    const auto checkWidth = [&fm](const QCheckBox *box) {
        return box->sizeHint().width() + fm.averageCharWidth();
    };
    // The first row starts below the group box caption. With a font height of 13, y starts at 19
    // and each row is 21 tall, with controls 17 tall.
    int y = fm.height() + 6;
    const int labelWidth =
        std::max(textWidth(m_boxLabels[0]->text()), textWidth(m_boxLabels[1]->text()));
    const int eolWidth = textWidth(QStringLiteral("EOL")) + 6;
    const int optionsWidth =
        checkWidth(m_fromStartCheck) + checkWidth(m_replaceAllCheck) + checkWidth(m_wholeWordCheck);
    int buttonsWidth = 0;
    for (const QPushButton *b : m_findButtons)
        buttonsWidth = std::max(buttonsWidth, b->sizeHint().width());
    // The widest of three rows (the control-character caption with four labels, the three options,
    // the four buttons), plus both side margins.
    const int needed = std::max({textWidth(m_controlCharsLabel->text()) + 4 * (eolWidth + gap),
                                 optionsWidth, 4 * (buttonsWidth + gap)}) +
                       2 * left;
    // The design width of 3912 twips is kept unless the captions need more.
    const int width = std::max(host::twipsToPixels(3912), needed);
    const int inner = width - 2 * left;

    for (int i = 0; i < 2; ++i) {
        m_boxLabels[i]->setGeometry(left, y, labelWidth, row - gap);
        box(i == 0 ? Box::Search : Box::Replace)
            ->setGeometry(left + labelWidth, y, inner - labelWidth, row - gap);
        y += row;
    }
    const int clipWidth = checkWidth(m_replaceWithClipboard);
    m_replaceWithClipboard->setGeometry(left, y, clipWidth, row - gap);
    m_clipboardBox->setGeometry(left + clipWidth, y, inner - clipWidth, row - gap);
    y += row;
    m_controlCharsLabel->setGeometry(left, y, textWidth(m_controlCharsLabel->text()), row - gap);
    // Labels are right-aligned: for i = 3 the left edge is left + inner - eolWidth, so the last
    // label ends exactly at the inner right edge.
    for (int i = 0; i < 4; ++i)
        m_controlCharLabels[i]->setGeometry(left + inner - (4 - i) * (eolWidth + gap) + gap, y,
                                            eolWidth, row - gap);
    y += row;
    int x = left;
    for (QCheckBox *box : {m_fromStartCheck, m_replaceAllCheck, m_wholeWordCheck}) {
        box->setGeometry(x, y, checkWidth(box), row - gap);
        x += checkWidth(box);
    }
    y += row;
    // The four buttons share the inner width less three gaps. With inner 250, each is 59 pixels
    // and 2 pixels are left over at the right.
    const int buttonWidth = (inner - 3 * gap) / 4;
    for (int i = 0; i < 4; ++i)
        m_findButtons[i]->setGeometry(left + i * (buttonWidth + gap), y, buttonWidth, row + 2);
    y += row + 2 + left;
    // The height is at least the design 2220 twips; y already holds the taller button row and the
    // bottom margin.
    resize(width, std::max(host::twipsToPixels(2220), y));
}

QString FindPanel::BoxText(Box which) const
{
    // Symbols go back to control characters before the find code reads them.
    return unshown(box(which)->text());
}

void FindPanel::SetBoxText(Box which, const QString &text)
{
    box(which)->setText(shown(text));
}

void FindPanel::SelectBoxes()
{
    m_searchBox->selectAll();
    m_replaceBox->selectAll();
}

// FromClipboard, and any value the switch does not name, falls through to the clipboard check box.
QCheckBox *FindPanel::check(Option option) const
{
    switch (option) {
    case Option::FromStart:
        return m_fromStartCheck;
    case Option::ReplaceAll:
        return m_replaceAllCheck;
    case Option::MatchCase:
        return m_wholeWordCheck;
    case Option::FromClipboard:
        break;
    }
    return m_replaceWithClipboard;
}

bool FindPanel::Checked(Option option) const
{
    return check(option)->isChecked();
}

void FindPanel::SetChecked(Option option, bool on)
{
    check(option)->setChecked(on);
}

void FindPanel::Open()
{
    const RichTextBox &rtb = m_editor.Editor();
    // The editor's left and top are in twips, the unit the host's setters take.
    host::setLeftTwips(this, rtb.Left());
    host::setTopTwips(this, rtb.Top());
    // keepInside must run before Raise so that keepSelectionInView measures the clamped position.
    keepInside();
    Raise();
}

void FindPanel::Raise()
{
    show();
    raise();
    // keepSelectionInView does nothing while the panel is hidden, so it must follow show.
    keepSelectionInView();
    FocusSearchBox();
}

std::optional<QRect> FindPanel::selectionRect() const
{
    RichTextBox &rtb = m_editor.Editor();
    const QTextCursor selection = rtb.textCursor();
    // Without a parent there is no system to map the rectangle into.
    if (!selection.hasSelection() || !parentWidget())
        return std::nullopt;
    QTextCursor start(selection);
    start.setPosition(selection.selectionStart());
    QTextCursor end(selection);
    end.setPosition(selection.selectionEnd());
    const QRect first = rtb.cursorRect(start);
    const QRect last = rtb.cursorRect(end);
    QRect covered = first.united(last);
    if (last.top() > first.top()) { // over several lines: their whole width
        covered.setLeft(0);
        covered.setRight(rtb.viewport()->width());
    }
    // Only the visible part of the selection counts.
    covered = covered.intersected(rtb.viewport()->rect());
    if (covered.isEmpty())
        return std::nullopt; // out of view: nothing the panel could hide
    // The rectangle is mapped from viewport coordinates into the parent's, the system of the
    // panel's own geometry.
    return QRect(rtb.viewport()->mapTo(parentWidget(), covered.topLeft()), covered.size());
}

void FindPanel::keepSelectionInView()
{
    const std::optional<QRect> selection = selectionRect();
    if (!isVisible() || !selection || !geometry().intersects(*selection))
        return;
    // Where it stands, else the first of the editor's corners that leaves the selection in view;
    // when every place hides some of it, the one that hides least.
    const QWidget *area = parentWidget();
    const QRect editor = m_editor.Editor().geometry();
    // Clamps a top-left into the parent. When the panel is wider or taller than the parent, that
    // axis goes to 0.
    const auto inside = [this, area](QPoint at) {
        return QPoint(std::clamp(at.x(), 0, std::max(0, area->width() - width())),
                      std::clamp(at.y(), 0, std::max(0, area->height() - height())));
    };
    const QPoint corners[4] = {
        inside(editor.topLeft()),
        inside({editor.right() + 1 - width(), editor.top()}),
        inside({editor.left(), editor.bottom() + 1 - height()}),
        inside({editor.right() + 1 - width(), editor.bottom() + 1 - height()}),
    };
    // The hidden area is in square pixels: a 40 by 10 overlap counts 400.
    const auto hidden = [this, &selection](QPoint at) {
        const QRect over = QRect(at, size()).intersected(*selection);
        return over.isEmpty() ? 0 : over.width() * over.height();
    };
    // Starting from the current place, with a strict comparison, ties keep the panel still. Among
    // the corners, the first with the least hidden area wins, in the order top-left, top-right,
    // bottom-left, bottom-right.
    QPoint best = pos();
    for (const QPoint &corner : corners) {
        if (hidden(corner) < hidden(best))
            best = corner;
    }
    if (best == pos())
        return;
    // The position goes back through twips because the host places widgets in twips.
    host::setLeftTwips(this, host::pixelsToTwips(best.x()));
    host::setTopTwips(this, host::pixelsToTwips(best.y()));
}

void FindPanel::FocusSearchBox()
{
    m_searchBox->setFocus();
}

void FindPanel::keepInside()
{
    const QWidget *area = parentWidget();
    if (!area)
        return;
    // Each axis is clamped to the parent, and only a changed axis is written back.
    const int x = std::clamp(this->x(), 0, std::max(0, area->width() - width()));
    const int y = std::clamp(this->y(), 0, std::max(0, area->height() - height()));
    if (x != this->x())
        host::setLeftTwips(this, host::pixelsToTwips(x));
    if (y != this->y())
        host::setTopTwips(this, host::pixelsToTwips(y));
}

void FindPanel::mousePressEvent(QMouseEvent *event)
{
    AppState &state = m_editor.state();
    // The press point is stored in twips, in the panel's own coordinates, as the grab point for
    // mouseMoveEvent.
    state.editor.dragX = static_cast<float>(host::pixelsToTwips(event->position().x()));
    state.editor.dragY = static_cast<float>(host::pixelsToTwips(event->position().y()));
    event->accept();
}

void FindPanel::mouseMoveEvent(QMouseEvent *event)
{
    // Only a drag with the left button alone moves the panel.
    if (event->buttons() != Qt::LeftButton)
        return;
    const AppState &state = m_editor.state();
    // The position is relative to the panel, so dx is the pointer's distance from the grab point.
    // For example, grabbed at 300 twips with the pointer now at 380, dx is 80, above the dead
    // zone. The panel then moves 80 twips right, putting the grab point back under the pointer.
    const double dx = host::pixelsToTwips(event->position().x()) - state.editor.dragX;
    const double dy = host::pixelsToTwips(event->position().y()) - state.editor.dragY;
    const host::TwipsRect at = host::geometryTwips(this);
    if (std::abs(dx) > kDragDeadZone)
        host::setLeftTwips(this, at.left + dx);
    if (std::abs(dy) > kDragDeadZone)
        host::setTopTwips(this, at.top + dy);
    event->accept();
}

bool FindPanel::eventFilter(QObject *watched, QEvent *event)
{
    // The filter is installed only on the two boxes, so anything other than the search box is the
    // replacement box, recorded as 2.
    if (event->type() == QEvent::FocusIn)
        m_editor.state().find.focusBox = watched == m_searchBox ? 1 : 2;
    return QGroupBox::eventFilter(watched, event);
}
