#pragma once
// The plume map of a gas release, drawn on a second thread beside the run's
// economic analyses and the workbook's sheets, and handed to the workbook
// writer in memory, last. The thread is started when the analysis is read,
// on another processor than the run's, so that it has the outlines and the
// fonts loaded by the time the zones are known.
#include <atomic>
#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

#include "map/PlumeScene.h"

namespace velta {
class TCAnalysis;
}

namespace velta::cli {

class TPlumeMapAhead {
public:
    // Starts the thread, which makes heapBytes of its heap present (none
    // for 0), loads the county outlines and the fonts and then waits for the
    // release. Where no thread can be had, the map is drawn when the writer
    // asks for it.
    explicit TPlumeMapAhead(std::size_t heapBytes = 0);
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
        void Wait() const;

    private:
        std::atomic<bool> FSet{false};
    };

    void Draw();

    const std::size_t FHeapBytes;
    bool FPlaced = false;
    std::optional<TPlumeScene> FScene;
    TSignal FSceneReady;
    // Written by the thread before it sets FDrawn.
    std::string FJpeg;
    std::exception_ptr FFault;
    TSignal FDrawn;
#ifdef __linux__
    // The processors the thread may use, and when it may read them.
    cpu_set_t FAllowed;
    TSignal FStarted;
#endif
    std::thread FThread;  // last: started once the rest is in place
};

}  // namespace velta::cli
