#pragma once
// Spectrogram pictures for drawing under the partials: the request that
// covers a box of a view's pixels, and the colour image of a computed
// spectrogram.

#include "analysis/Spectrogram.h"
#include "render/ViewMath.h"

#include <wx/gdicmn.h>
#include <wx/image.h>

#include <string>

// The request for a spectrogram of the sound at path (bytes in the file
// system's encoding, kSpectrogramMix) whose cells are the pixels of area
// (client pixels of a view drawn through mapping): column c covers the
// times of pixel column area.x + c, image row j (from the top) the
// frequencies of pixel row area.y + j. So the picture, drawn at area.x,
// area.y without scaling, lies under the partials where they are drawn.
// An empty area gives an empty (zero-sized) request. Any thread.
ZTSpectrogramRequest SpectrogramRequestForArea(const ZTViewMapping& mapping, const wxRect& area,
                                               const std::string& path);

// The colour image of spectrogram (one pixel per cell, top row the highest
// frequencies) with levels mapped through SpectrogramColour(db, floorDb,
// rangeDb, map). An invalid wxImage when spectrogram is not kOk or empty.
// Any thread (wxImage holds no display resources).
wxImage SpectrogramImage(const ZTSpectrogram& spectrogram, float floorDb, float rangeDb, ZTColourMap map);
