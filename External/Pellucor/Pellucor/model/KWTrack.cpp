#include "Pellucor/model/KWTrack.h"

// The one home of the type information, so that casts across the framework's boundary find one type.
KWTrack::~KWTrack() = default;
