#include "engine/phrase.h"
#include "engine/Fshellsub.h"

void Fshellsub::speakPart(const QString&, const QString&) {}
