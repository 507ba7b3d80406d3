#pragma once
// How an import shares its work between threads and how much memory it may
// hold. The archive's bytes do not depend on any of it: the tests run the
// same import with other values and compare.

#include <cstdint>

struct ImportSettings {
    // Threads that deflate files while the calling thread writes the bodies
    // in order; 0 deflates on the calling thread. One per core by default,
    // at most eight.
    unsigned workers = defaultWorkers();
    // A file up to this size, or held whole anyway (bodydeflate::WholeLargest),
    // is deflated whole before its body is written; a larger one goes into the
    // archive as it is deflated, and is written over with its stored bytes
    // when deflating did not make it smaller.
    std::uint64_t streamAbove = std::uint64_t(64) << 20;
    // Bytes of bodies that may wait between the threads that deflate and the
    // one that writes. The file being written may go beyond it by as much again.
    std::uint64_t queueBudget = std::uint64_t(16) << 20;

    static unsigned defaultWorkers();
};
