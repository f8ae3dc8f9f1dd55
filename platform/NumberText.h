#pragma once
#include <QString>

// A number as the program shows it: one space where a minus sign would stand ("60" -> " 60").
QString signPadded(qint64 value);
