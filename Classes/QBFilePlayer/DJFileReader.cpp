/*
 * Builds the reader interface's class description once, with Object as its parent.
 */
#include "Classes/QBFilePlayer/DJFileReader.h"

const platform::ClassInfo& DJFileReader::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJFileReader>("DJFileReader", Object::staticClassInfo());
    return info;
}
