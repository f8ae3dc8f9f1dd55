/*
 * Puts a space before non-negative numbers so they line up with negative ones.
 */
#include "platform/NumberText.h"

QString signPadded(qint64 value) {
    return value < 0 ? QString::number(value) : u' ' + QString::number(value);
}
