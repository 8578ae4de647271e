#pragma once
// The tool palette's pictures, drawn by the program: a 30 x 28 pixel plain
// and highlighted version per tool id.

#include <wx/bitmap.h>

wxBitmap MakeToolPicture(int toolId, bool highlighted);
