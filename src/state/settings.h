#pragma once

#include "state/appstate.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

// The settings file "Paginor.ini" in folders.settingsDir: twelve lines, one value each, CR LF line
// ends. A number is written with a blank before it (or its minus sign) and a blank after it.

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

// What a settings file gave: all twelve values, a line's default standing in wherever the line is
// missing or holds no value its field can take.
struct SettingsRead {
    SettingsValues values;
    std::vector<int> defaultedLines; // 1-based numbers of the lines that took their default
    bool complete() const { return defaultedLines.empty(); }
};

// Each value from its own line (a comma is part of the value). A line takes its default from
// defaults when it is missing, when a numeric line holds no whole number or one beyond its
// field's width, when a font size or the lines per page lie outside what the windows work with
// (editor font 1 to 200, book font 4 to 72, lines 1 to 500), or when a font name is empty. A file
// too large to be a settings file or holding a NUL byte is not one: every line takes its default.
SettingsRead readSettings(const QByteArray &bytes, const SettingsValues &defaults);
// The values of a file whose twelve lines are all valid; nothing otherwise.
std::optional<SettingsValues> parseSettings(const QByteArray &bytes);
QByteArray formatSettings(const SettingsValues &values);

// Lines 1 to 10 from and to the record; lines 11 and 12 are the caller's.
SettingsValues settingsFromState(const AppState &state);
void applySettings(AppState &state, const SettingsValues &values);
// The values the start-up recovery writes; the editor's background colour is the caller's.
SettingsValues defaultSettings(int32_t textBackColor);

// The settings file as LoadSettings found it.
enum class SettingsFile {
    Read,       // read (some lines may have taken their defaults)
    Missing,    // not there: every value is its default
    Unreadable, // there but cannot be read (a folder, no permission): every value is its default
};
struct LoadedSettings {
    SettingsFile file = SettingsFile::Missing;
    SettingsRead read;
};

// Reads the file in state.folders.settingsDir, defaults standing in for what it cannot give; a file
// that is there and cannot be read is logged (host/failurelog.h).
LoadedSettings LoadSettings(const AppState &state, const SettingsValues &defaults);
// Writes lines 1 to 10 from the record, 11 from document.path and 12 from folders.libraryDir. False
// when the file cannot be written (the old one is then left as it was, and the failure logged).
bool SaveSettings(const AppState &state);

// The messages about the settings file, naming its path.
// A file that is there but gave a default for some lines (listed) or could not be read at all.
QString settingsDefaultedMessage(const AppState &state, const LoadedSettings &loaded);
// SaveSettings failed.
QString settingsNotSavedMessage(const AppState &state);
