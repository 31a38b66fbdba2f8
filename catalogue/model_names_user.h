#pragma once

// Start labels of the model lists that hold user slots; the writable lists
// of model_catalogue.h are filled from these. Used by the catalogue only.

#include "catalogue/model_catalogue.h"

extern const char16_t* const g_DriveModelStartLabels[kDriveModelCount];
extern const char16_t* const g_AmpModelStartLabels[kAmpModelCount];
extern const char16_t* const g_CabModelStartLabels[kCabModelCount];
extern const char16_t* const g_ToneCapSlotStartLabels[kToneCapSlotCount];
