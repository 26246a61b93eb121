#pragma once

#include "state/appstate.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The settings file "Paginor.ini" in WinDir: twelve lines, one value each, CR LF line ends.
// A number is written with a blank before it (or its minus sign) and a blank after it.

struct SettingsValues {
    QString textFontName;      // line 1
    int16_t textFontSize = 0;  // 2
    int16_t textFontBold = 0;  // 3
    int32_t textBackColor = 0; // 4
    int32_t textForeColor = 0; // 5
    int32_t readColor = 0;     // 6
    QString bookFontName;      // 7
    int16_t bookFontSize = 0;  // 8
    int16_t bookFontBold = 0;  // 9
    int16_t linesPerPage = 0;  // 10
    QString lastDocument;      // 11
    QString libraryDir;        // 12
};

inline constexpr const char *kSettingsFileName = "Paginor.ini";

QString settingsPath(const AppState &state);

// Each value from its own line (a comma is part of the value). Nothing when there are fewer than
// twelve lines, a numeric line holds no whole number or one beyond its field's width, a font
// size or the lines per page lie outside what the windows work with (editor font 1 to 200, book
// font 4 to 72, lines 1 to 500), or the file is too large to be a settings file.
std::optional<SettingsValues> parseSettings(const QByteArray &bytes);
QByteArray formatSettings(const SettingsValues &values);

// Lines 1 to 10 from and to the record; lines 11 and 12 are the caller's.
SettingsValues settingsFromState(const AppState &state);
void applySettings(AppState &state, const SettingsValues &values);
// The values the start-up recovery writes; the editor's background colour is the caller's.
SettingsValues defaultSettings(int32_t textBackColor);

// Reads the file in state.WinDir; nothing when it is missing or not a valid settings file.
std::optional<SettingsValues> LoadSettings(const AppState &state);
// Writes lines 1 to 10 from the record, 11 from DocPath and 12 from LibraryDir. False when the
// file cannot be written (the old one is then left as it was).
bool SaveSettings(const AppState &state);
