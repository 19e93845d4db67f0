/*
 * Exports, under an unmangled C name, a module entry record pointing at write_picture.
 */
#include "platform/sim/pictures/module.h"

#include "pictures/draw.h"

extern "C" const gorvath_kelvo::platform::sim::pictures::ModuleEntry gorvath_kelvo_pictures{
    &gorvath_kelvo::platform::sim::pictures::write_picture};
