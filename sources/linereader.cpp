#include "sources/linereader.h"
