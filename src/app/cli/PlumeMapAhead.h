#pragma once
// The plume map of a gas release, drawn on a second thread beside the run's
// economic analyses and the workbook's sheets, and handed to the workbook
// writer in memory, last.
#include <atomic>
#include <exception>
#include <optional>
#include <string>
#include <thread>

#include "map/PlumeScene.h"

namespace velta {
class TCAnalysis;
}

namespace velta::cli {

// How the two threads wait for each other.
enum class TWaiting {
    // Asleep, leaving the core to other work: a batch's.
    Sleep,
    // Spinning for a few milliseconds first. On the virtual machines
    // measured, a thread woken on a core that had gone idle started 1 to
    // 3 ms later, as long as the map took to draw; a single run has no other
    // work for that core.
    SpinFirst,
};

class TPlumeMapAhead {
public:
    // Starts the thread, which loads the county outlines and the fonts and
    // then waits for the release. Where no thread can be had, the map is
    // drawn when the writer asks for it.
    explicit TPlumeMapAhead(TWaiting waiting);
    // Tells a thread still waiting that no release is coming, and joins it.
    ~TPlumeMapAhead();
    TPlumeMapAhead(const TPlumeMapAhead&) = delete;
    TPlumeMapAhead& operator=(const TPlumeMapAhead&) = delete;

    // Places the release of the analysis, whose zones must be known, and
    // starts the drawing; a second call changes nothing.
    void Place(const TCAnalysis& analysis);
    // The release as placed; none: no map.
    const std::optional<TPlumeScene>& Scene() const { return FScene; }
    // The map as a JPEG, once: waits for the drawing, or draws it here. A
    // fault of the drawing is raised here.
    std::string Picture();

private:
    // Set once, by one thread; waited for by the other.
    class TSignal {
    public:
        void Set();
        void Wait(TWaiting waiting) const;

    private:
        std::atomic<bool> FSet{false};
    };

    void Draw();

    TWaiting FWaiting;
    bool FPlaced = false;
    std::optional<TPlumeScene> FScene;
    TSignal FSceneReady;
    // Written by the thread before it sets FDrawn.
    std::string FJpeg;
    std::exception_ptr FFault;
    TSignal FDrawn;
    std::thread FThread;  // last: started once the rest is in place
};

}  // namespace velta::cli
