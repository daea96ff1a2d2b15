#pragma once

namespace webext {

// Drops WebKit's caches, collects the whole JS heap and gives the freed
// memory back, once the page's current task has ended; asks made within a
// few seconds of the last one are one release.
void release_memory_soon();

}  // namespace webext
