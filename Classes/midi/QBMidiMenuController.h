#pragma once
#include "Platform/Foundation/Object.h"

/// What a controller model whose hardware has menus of its own (a display with pages) keeps
/// of them: the base type of the classes a mapping file names with "customClassName" and the
/// suffix "MenuController". It has no behaviour of its own; a device holds its menu
/// controller from its configuration until the device goes. Main thread.
class QBMidiMenuController : public platform::Object {
    QB_OBJECT(QBMidiMenuController)
public:
    QBMidiMenuController() = default;
};
