// Not compiled: a model file that reaches up into editing, which the layer
// check must refuse.
#include "model/PartialSet.h"
#include "host/HostServices.h"
#include "editing/UndoManager.h"
