#pragma once
// The command line draws plume pictures through a module loaded on first
// use (velta-plume-picture.so), so that the GUI module of Qt and everything
// it brings (fonts, the platform plugin) are loaded only by a run that draws
// a gas release's map: every other command starts without them. The window
// links the drawing directly and never loads the module.
//
// The module is looked for beside the program (a build tree) and then in the
// program's library folder of an installation (<prefix>/lib/velta, whatever
// the prefix, found relative to the program), in that order.
#include <filesystem>
#include <string>
#include <vector>

#include "map/PlumeScene.h"

namespace velta {

// The module's one entry, by this name. It takes and gives the core's own
// types, so a module is only ever used by the build that made it; the name
// carries a number to change whenever this signature does. Never throws:
// false with the reason in error instead.
using TPlumePictureNote = void (*)(const std::string& text);
using TDrawPlumePictureEntry = bool (*)(const TPlumeScene* scene, const TBoundaries* boundaries,
                                        TPlumePictureNote note, std::string* jpeg, std::string* error) noexcept;
inline constexpr const char* kDrawPlumePictureEntryName = "VeltaDrawPlumePicture1";
inline constexpr const char* kPlumePictureModuleName = "velta-plume-picture.so";

// Where the module is looked for, in order.
std::vector<std::filesystem::path> PlumePictureModuleCandidates();

// A TPlumePictureDrawer: loads the module on the first call (once per
// process, from any thread) and draws through it. Throws velta::Exception
// naming the module when it is missing or cannot be loaded, and with the
// module's reason when the picture cannot be drawn.
std::string DrawPlumeJpegInModule(const TPlumeScene& scene, const TBoundaries* boundaries);

}  // namespace velta
