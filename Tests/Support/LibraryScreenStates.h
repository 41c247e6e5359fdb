#pragma once

namespace qbtest {

/// Removes the saved states of the library's screens (scroll positions, chosen collections and
/// tabs, kept under "<class name> - <title>"), so that a case finds its lists as a first start
/// does whatever case ran before it. Main thread.
void forgetLibraryScreenStates();

}  // namespace qbtest
