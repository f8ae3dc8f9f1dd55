#include "sources/cliptrans.h"
