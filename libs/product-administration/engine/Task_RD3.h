// Work that runs as handlers on the engine's task scheduler. An attached task owns a strand on the
// scheduler's io_context, so its handlers run one at a time, in the order they were posted, on any worker.
// attach, detach and post may be called from any thread.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/io_context_strand.hpp>

#include <functional>
#include <memory>
#include <mutex>

namespace OV::RD3 {

class Task {
public:
    Task();
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    virtual ~Task();

    // Registers with the scheduler and makes a new strand; false when the scheduler refused the task.
    virtual bool attach();
    // Gives the strand up and unregisters; nothing when not attached. Handlers already posted still run.
    virtual void detach();

    bool isAttached();
    // Task ids start at 1 and are never handed out twice in a process.
    int getId() const { return id; }

protected:
    // Queues a handler on the task's strand; false (and the handler dropped) when not attached.
    bool post(std::function<void()> handler);

private:
    const int id;
    std::mutex attachment;
    boost::asio::io_context* ioContext = nullptr;
    std::unique_ptr<boost::asio::io_context::strand> strand;
};

} // namespace OV::RD3
