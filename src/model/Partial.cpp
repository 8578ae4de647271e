#include "model/Partial.h"
