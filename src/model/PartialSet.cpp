#include "model/PartialSet.h"
