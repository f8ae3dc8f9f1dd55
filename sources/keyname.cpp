#include "sources/keyname.h"
