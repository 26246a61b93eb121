#include "editing/showcaret.h"

#include "host/richtextbox.h"

#include <algorithm>

void ShowCaretAt(RichTextBox &rtb, int32_t &pos)
{
    if (pos <= 0) {
        pos = 0;
        rtb.SetSelStart(0);
        rtb.ScrollToCaret();
        return;
    }
    const int32_t length = rtb.TextLength();
    if (pos > length - 3)
        pos = std::max(length - 2, 0);
    // Exactly at pos: commands select and delete from here, so an early landing would cut text.
    rtb.SetSelStart(pos);
    rtb.ScrollToCaret();
}
