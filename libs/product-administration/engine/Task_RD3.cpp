// Attaching tasks to the scheduler and posting to their strands.
#include "product-administration/engine/Task_RD3.h"

#include "product-administration/engine/TaskScheduler_RD3.h"

#include <boost/asio/post.hpp>

#include <atomic>

namespace OV::RD3 {

namespace {
std::atomic<int> nextTaskId{1};
} // namespace

Task::Task() : id(nextTaskId.fetch_add(1)) {}

Task::~Task() {
    Task::detach();
}

bool Task::attach() {
    std::lock_guard<std::mutex> guard(attachment);
    ioContext = TaskScheduler::instance().registerTask(this);
    if (ioContext) strand = std::make_unique<boost::asio::io_context::strand>(*ioContext);
    return ioContext != nullptr;
}

void Task::detach() {
    std::lock_guard<std::mutex> guard(attachment);
    if (!ioContext) return;
    ioContext = nullptr;
    strand.reset();
    TaskScheduler::instance().unregisterTask(this);
}

bool Task::isAttached() {
    std::lock_guard<std::mutex> guard(attachment);
    return ioContext != nullptr;
}

bool Task::post(std::function<void()> handler) {
    std::lock_guard<std::mutex> guard(attachment);
    if (!strand) return false;
    boost::asio::post(*strand, std::move(handler));
    return true;
}

} // namespace OV::RD3
