#include "PlumeMapAhead.h"

#include <system_error>

#include "map/MapFont.h"
#include "map/PlumePicture.h"

namespace velta::cli {

void TPlumeMapAhead::TSignal::Set() {
    FSet.store(true, std::memory_order_release);
    FSet.notify_all();
}

void TPlumeMapAhead::TSignal::Wait() const {
    while (!FSet.load(std::memory_order_acquire)) FSet.wait(false, std::memory_order_acquire);
}

TPlumeMapAhead::TPlumeMapAhead() {
    try {
        FThread = std::thread([this] { Draw(); });
    } catch (const std::system_error&) {
    }
}

TPlumeMapAhead::~TPlumeMapAhead() {
    if (!FThread.joinable()) return;
    if (!FPlaced) FSceneReady.Set();  // FScene stays empty: nothing to draw
    FThread.join();
}

void TPlumeMapAhead::Draw() {
    try {
        const TBoundaries* boundaries = ShippedBoundariesOrNone();
        // A missing font is met again, and reported, when the map is drawn.
        try {
            TMapFont::Regular();
            TMapFont::Bold();
        } catch (const std::exception&) {
        }
        FSceneReady.Wait();
        if (FScene) FJpeg = DrawPlumeJpeg(*FScene, boundaries);
    } catch (...) {
        FFault = std::current_exception();
    }
    FDrawn.Set();
}

void TPlumeMapAhead::Place(const TCAnalysis& analysis) {
    if (FPlaced) return;
    FPlaced = true;
    FScene = AnalysisPlumeScene(analysis);
    FSceneReady.Set();
}

std::string TPlumeMapAhead::Picture() {
    if (!FThread.joinable()) return FScene ? DrawPlumeJpeg(*FScene, ShippedBoundariesOrNone()) : std::string();
    FDrawn.Wait();
    if (FFault) std::rethrow_exception(FFault);
    return std::move(FJpeg);
}

}  // namespace velta::cli
