#pragma once

#include <QString>
#include <cstdint>
#include <optional>

// Numbers as the program writes and reads them in captions, messages and its settings file.

// A number with the one leading blank of a non-negative number: " 32", "-5".
QString numberWithSign(int64_t value);

// The numeric value of a text: its leading decimal number (blanks before it skipped, a point as
// the decimal separator), 0 when there is none.
double leadingNumber(QStringView text);

// A fraction made whole: to the nearest integer, halves to the even one.
int64_t roundHalfEven(double value);

// A whole number that fits in [min, max], blanks around it allowed; nothing otherwise.
std::optional<int64_t> parseWholeNumber(QStringView text, int64_t min, int64_t max);
