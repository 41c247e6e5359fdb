/*
 * Anchors the playback interface's vtable in this one translation unit.
 */
#include "Classes/QBFilePlayer/DJPlayer.h"

DJPlayer::~DJPlayer() = default;
