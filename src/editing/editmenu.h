#pragma once

class Form1;

// Fills the editor's Edit menu (NNedt) with its eighteen items (Mnued), in index order, each
// calling EditCommand with its index; item 14 is a separator, item 17 has the F2 shortcut.
void buildEditMenu(Form1 &form);
