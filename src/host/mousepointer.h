#pragma once

// Mouse pointers the program asks for, numbered as the program's pointer settings are.
enum class MousePointer { Default = 0, Hourglass = 11, Custom = 99 };
