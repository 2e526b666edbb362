// Independent pieces of work done several at once, with what each came to
// told in their order, as if they had been done one after another.
#pragma once

#include <cstddef>
#include <functional>

namespace qm::words {

// Runs work(0) to work(n - 1), taken in that order by up to `threads`
// threads, and calls done(i) on the calling thread for each i in order, as
// soon as work(i) and every work before it have returned.  With one thread
// (or one piece) each work runs on the calling thread, done following it.
// The first exception that a work or a done throws is raised again here,
// once every thread has stopped: no work starts after it, and done(i) is
// called, in order, for each piece before the first whose work threw
// (until a done throws).
void RunInOrder(size_t n, size_t threads, const std::function<void(size_t)>& work,
                const std::function<void(size_t)>& done);

}  // namespace qm::words
