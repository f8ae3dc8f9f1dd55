#pragma once
#include <QtGlobal>

// When a long task's progress is told: at each tenth of the way and, between them, once a few
// seconds have gone by since the last telling with the task further on; never sooner than two
// seconds after the last, so that a listener hears each to its end (and a screen reader, which
// drops changes that come in a deluge, hears them at all). The start and the end are told by the
// task itself and never here.
class ProgressPace {
public:
    static constexpr int stepPermille = 100;
    static constexpr qint64 intervalMs = 4000;
    static constexpr qint64 gapMs = 2000;

    // Whether progress `permille` (thousandths), reached `nowMs` after the task began, is told.
    bool tell(int permille, qint64 nowMs);

private:
    int toldPermille_ = 0;
    qint64 toldMs_ = 0;
};
