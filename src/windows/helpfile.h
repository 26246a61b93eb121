#pragma once

#include <QString>

// The help pages (a Qt compressed help file, paginor.qch) of a program that lies in the folder
// programFolder: installed, they lie in the data folder beside the programs' folder
// (../share/paginor/); run from a build tree (the nearest folder above programFolder that holds a
// CMakeCache.txt), in the tree's help/ folder. The canonical path of the file, or empty (and the
// failure logged, see host/failurelog.h) when there is none. Only the program's own place is
// looked at, so the program carries no folder of the machine that built it.
QString helpFileFor(const QString &programFolder);
