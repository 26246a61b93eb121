#include "host/modalfocus.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

namespace {

xcb_connection_t *xConnection()
{
    const auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The application-modal box that is on screen, if any.
QWindow *shownModalBox()
{
    const QWidget *modal = QApplication::activeModalWidget();
    if (!modal || modal->windowModality() != Qt::ApplicationModal || !modal->windowHandle() ||
        !modal->windowHandle()->isExposed())
        return nullptr;
    return modal->windowHandle();
}

// True when the X window is one of the program's windows that box blocks: not the box, nor a
// window the box itself opened.
bool blockedBy(xcb_window_t id, const QWindow *box)
{
    for (QWindow *window : QGuiApplication::allWindows()) {
        if (window->winId() != id)
            continue;
        for (const QWindow *w = window; w; w = w->transientParent()) {
            if (w == box)
                return false;
        }
        return window->modality() == Qt::NonModal;
    }
    return false;
}

void giveFocusTo(xcb_connection_t *connection, const QWindow *box)
{
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, static_cast<xcb_window_t>(box->winId()),
                        XCB_CURRENT_TIME);
    xcb_flush(connection);
}

// The focus handed to a blocked window while a box is on screen goes on to the box.
class FocusInWatch : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & ~0x80) != XCB_FOCUS_IN)
            return false;
        const auto *focusIn = static_cast<const xcb_focus_in_event_t *>(message);
        // Focus events that only follow the pointer say nothing of the keyboard.
        if (focusIn->detail == XCB_NOTIFY_DETAIL_POINTER)
            return false;
        const QWindow *box = shownModalBox();
        if (box && blockedBy(focusIn->event, box))
            giveFocusTo(xConnection(), box);
        return false;
    }
};

// When the box comes on screen, the focus may already have been handed to a blocked window.
class ExposeWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *box = static_cast<QWindow *>(watched);
        if (event->type() != QEvent::Expose || !box->isExposed())
            return false;
        xcb_connection_t *connection = xConnection();
        xcb_get_input_focus_reply_t *reply =
            xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
        if (reply && blockedBy(reply->focus, box))
            giveFocusTo(connection, box);
        free(reply);
        return false;
    }
};

} // namespace

void keepKeyboardWithBox(QWidget &box)
{
    if (!xConnection())
        return;
    static FocusInWatch focusInWatch;
    static const bool installed = [] {
        qApp->installNativeEventFilter(&focusInWatch);
        return true;
    }();
    Q_UNUSED(installed);
    box.winId();
    box.windowHandle()->installEventFilter(new ExposeWatch(&box));
}
