#include "Classes/core/Track.h"

// Out of line, so that the interface's type information lives in one library.
Track::~Track() = default;
