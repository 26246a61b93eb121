#pragma once

#include "state/appstate.h"

#include <QByteArray>
#include <QString>
#include <memory>

class EditorWindow;
class ScriptedHost;

// Writes a valid settings file into folder (ending in "/"): the editor in Liberation Sans 10,
// the book in bookFont 9 bold, 25 lines a page, no last document.
void writeTestSettings(const QString &folder, const QByteArray &bookFont = "arial");

// The editor window as the program starts it: loaded, then shown.
std::unique_ptr<EditorWindow> startEditor(AppState &state, ScriptedHost &host);
