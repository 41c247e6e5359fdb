/*
 * Gives the player interface's virtual destructor its single out-of-line definition.
 */
#include "Classes/QBFilePlayer/DJAudioUnitPlayer.h"

DJAudioUnitPlayer::~DJAudioUnitPlayer() = default;
