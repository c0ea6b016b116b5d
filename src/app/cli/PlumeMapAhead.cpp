#include "PlumeMapAhead.h"

#include <system_error>

#ifdef __linux__
#include <pthread.h>
#include <sched.h>
#endif

#include "Warmup.h"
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

namespace {

#ifdef __linux__
// A new thread is queued on its parent's processor. On the machine measured
// it then waited 1 to 3 ms there, while the other processor idled, and the
// two threads shared one processor for most of the map; sent to another
// processor it ran within half a millisecond. It is only sent there to
// start: once running it may go wherever the system likes (LetRoam).
void StartElsewhere(std::thread& thread, cpu_set_t& allowed) {
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) < 2) return;
    const int here = sched_getcpu();
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (cpu == here || !CPU_ISSET(cpu, &allowed)) continue;
        cpu_set_t other;
        CPU_ZERO(&other);
        CPU_SET(cpu, &other);
        pthread_setaffinity_np(thread.native_handle(), sizeof other, &other);
        return;
    }
}

void LetRoam(const cpu_set_t& allowed) {
    if (CPU_COUNT(&allowed) > 1) pthread_setaffinity_np(pthread_self(), sizeof allowed, &allowed);
}
#endif

}  // namespace

TPlumeMapAhead::TPlumeMapAhead(std::size_t heapBytes) : FHeapBytes(heapBytes) {
    try {
        FThread = std::thread([this] {
#ifdef __linux__
            FStarted.Wait();
            LetRoam(FAllowed);
#endif
            Draw();
        });
    } catch (const std::system_error&) {
        return;
    }
#ifdef __linux__
    CPU_ZERO(&FAllowed);
    StartElsewhere(FThread, FAllowed);
    FStarted.Set();
#endif
}

TPlumeMapAhead::~TPlumeMapAhead() {
    if (!FThread.joinable()) return;
    if (!FPlaced) FSceneReady.Set();  // FScene stays empty: nothing to draw
    FThread.join();
}

void TPlumeMapAhead::Draw() {
    if (FHeapBytes) MakeHeapPresent(FHeapBytes, false);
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
