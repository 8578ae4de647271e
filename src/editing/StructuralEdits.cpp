#include "editing/StructuralEdits.h"

#include "model/PartialSet.h"

ZTEditResult CutSelection(ZT_ParSet&, ZT_ParSet*&) { return {}; }
ZTEditResult CopySelection(ZT_ParSet&, ZT_ParSet*&) { return {}; }
ZTEditResult PasteClipboard(ZT_ParSet&, ZT_ParSet*, float) { return {}; }
ZTEditResult ClearSelection(ZT_ParSet&) { return {}; }
ZTEditResult SplitSelection(ZT_ParSet&) { return {}; }
ZTEditResult SliceSelection(ZT_ParSet&) { return {}; }
ZTEditResult JoinSelection(ZT_ParSet&) { return {}; }
std::unique_ptr<ZT_ParSet> NewSetFromSelection(ZT_ParSet&) { return nullptr; }
ZTEditResult AddPartialToSet(ZT_ParSet&, std::unique_ptr<ZT_Par>) { return {}; }
