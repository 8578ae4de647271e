// Not compiled: an editing file that uses what it may, which the layer check
// accepts.
#include "editing/UndoManager.h"
#include "model/PartialSet.h"
