#pragma once

// Linking tl_allocation_counter into a test program replaces its global
// operator new and delete (plain, array and aligned forms) with versions that
// count every allocation, on any thread. A test compares the count before and
// after the work it checks.
namespace tl_test {

long AllocationCount();

}  // namespace tl_test
