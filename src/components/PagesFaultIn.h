#pragma once
// Memory made present on a thread of its own, ahead of its first use. The kernel clears every
// new page it hands out, which for tens of megabytes (a big list's bytes, its entries) is a
// large part of a load, so that work goes to another core while this one fills the memory. No
// byte changes: the pages are only made present, as a first write would make them.

#include <cstddef>
#include <stop_token>
#include <thread>

class PagesFaultIn {
public:
    // The memory must stay mapped until this is gone; below a couple of megabytes nothing is
    // done, as a thread would cost more than it saves.
    PagesFaultIn(void* start, std::size_t size);
    // Stops, and waits for the thread.
    ~PagesFaultIn() = default;
    PagesFaultIn(const PagesFaultIn&) = delete;
    PagesFaultIn& operator=(const PagesFaultIn&) = delete;

private:
    std::jthread worker;
};
