// The drawing of plume pictures as a module the command line loads on
// demand (see map/PlumePictureModule.h); only the entry below is exported.
#include <exception>
#include <type_traits>

#include "map/PaintingApplication.h"
#include "map/PlumeMap.h"
#include "map/PlumePictureModule.h"

extern "C" __attribute__((visibility("default"))) bool VeltaDrawPlumePicture1(
    const velta::TPlumeScene* scene, const velta::TBoundaries* boundaries, velta::TPlumePictureNote note,
    std::string* jpeg, std::string* error) noexcept {
    try {
        velta::EnsurePaintingApplication(note);
        *jpeg = velta::DrawPlumeJpeg(*scene, boundaries);
        return true;
    } catch (const std::exception& e) {
        *error = e.what();
    } catch (...) {
        *error = "The plume map could not be drawn.";
    }
    return false;
}

static_assert(std::is_same_v<decltype(&VeltaDrawPlumePicture1), velta::TDrawPlumePictureEntry>,
              "the entry and its callers must agree");
