#include "reader/unitcut.h"
