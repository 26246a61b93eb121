#pragma once

class Form1;

// The load handler of the editor window: reads the settings (or recovers with the defaults,
// once), formats the empty editor, opens the document named on the command line, lays the
// window out and shows the About window, whose place and size the editor then takes.
void runStartup(Form1 &form);

// Shut-down: the options in the settings file stay as they were saved; the last document and
// folder are recorded. Never fails: a file that cannot be read or written is passed over.
void runShutdown(Form1 &form);

// The prompt text of a new, empty editor.
inline constexpr const char *kNewTextPrompt = "Immettere qui il testo da creare";
inline constexpr const char *kNewTextName = "Nuovo testo.txt";
