#pragma once

// The mouse pointers the program asks for.
enum class MousePointer { Default = 0, Hourglass = 11, Custom = 99 };
