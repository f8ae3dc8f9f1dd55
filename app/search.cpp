#include "app/search.h"
