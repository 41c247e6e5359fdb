/*
 * Anchors the caching interface's vtable in this one translation unit.
 */
#include "Classes/QBFilePlayer/DJPlayerCaching.h"

DJPlayerCaching::~DJPlayerCaching() = default;
