#include "engine/Fshellsub.h"

void Fshellsub::screenRead(FormLink&, QString&) {}
