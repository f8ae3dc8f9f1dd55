#include "platform/ProgressPace.h"

bool ProgressPace::tell(int permille, qint64 nowMs) {
    if (permille >= 1000 || nowMs - toldMs_ < gapMs) return false;
    // Told in whole percents: a thousandth more is no news.
    const bool newStep = permille / stepPermille > toldPermille_ / stepPermille;
    const bool newPercent = permille / 10 > toldPermille_ / 10;
    if (!newStep && !(newPercent && nowMs - toldMs_ >= intervalMs)) return false;
    toldPermille_ = permille;
    toldMs_ = nowMs;
    return true;
}
