// Failing the n-th allocation of one thread, for the allocation tests of the outside libraries.
// Linking this helper replaces every form of operator new and delete of the test program (and so
// of the libraries it loads): while armed, the calling thread's n-th allocation fails as it would
// when memory runs out (std::bad_alloc, or null from the nothrow forms). Other threads (an
// in-process emulator, receivers) are never failed.
#pragma once

namespace velt::testing {

// Lets n - 1 allocations of this thread pass and fails the n-th; then all pass again.
void FailNthAllocation(int n);
// Ends the arming of this thread; true when the n-th allocation was reached (and failed).
bool DisarmAllocation();

}  // namespace velt::testing
