#include "editing/editmenu.h"

#include "core/form1.h"
#include "editing/editcommand.h"
#include "editing/edititems.h"

#include <QMenu>

// Adds one action per item number in order, a separator at the Separator index and F2 on FormFeed.
// Each action calls EditCommand with its number, and its lambda holds form by reference, so the
// actions must not outlive it.
void buildEditMenu(Form1 &form)
{
    for (int i = 0; i < edititem::kCount; ++i) {
        if (i == edititem::Separator) {
            form.NNedt->addSeparator();
            continue;
        }
        QAction *item = form.NNedt->addAction(editItemCaption(i));
        if (i == edititem::FormFeed)
            item->setShortcut(QKeySequence(Qt::Key_F2));
        QObject::connect(item, &QAction::triggered, &form, [&form, i] { EditCommand(form, i); });
    }
}
