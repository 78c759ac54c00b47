/*
 * Keeps the atomic count of live objects, which rises in each AAX_CRefCounted constructor and
 * falls in its destructor.
 */
#include "platform/aax/AAXUnknown.h"

namespace {
std::atomic<int32_t> liveObjects{0};
}  // namespace

int32_t AAX_LiveObjectCount() { return liveObjects.load(std::memory_order_acquire); }

namespace aax_detail {
void objectCreated() { liveObjects.fetch_add(1, std::memory_order_acq_rel); }
void objectDestroyed() { liveObjects.fetch_sub(1, std::memory_order_acq_rel); }
}  // namespace aax_detail
