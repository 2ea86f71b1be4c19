#pragma once

#include "framesource.h"
#include "v4l2emu.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/time.h>
#include <sys/types.h>

namespace v4l2emu {

// A USB video class document camera with its two nodes: the capture node
// (YUYV and MJPG at discrete sizes, memory-mapped streaming) and the metadata
// node the driver puts beside it. Each open handle is a real file descriptor
// (an eventfd, readable while a filled buffer waits), so that every call the
// C library gets for it, fcntl or a close included, works as on a device.
class EmulatedCamera
{
public:
    // The camera V4L2EMU_DEVICE configures, or null when it is unset.
    static EmulatedCamera* instance();

    bool isNode(const char* path) const;
    bool isNodeName(const char* name) const;
    bool isFolder(const char* path) const;
    // The node names the folder lists now: none while the camera is unplugged.
    std::vector<std::string> listedNames() const;

    bool hasHandles() const { return m_handleCount.load() > 0; }
    bool isHandle(int fd) const;

    // The device side of the calls; failures set errno as the driver would.
    int open(const char* path, int flags);
    int close(int fd);
    int ioctl(int fd, unsigned long request, void* argument);
    void* mmap(void* address, std::size_t length, int protection, int flags, int fd, off_t offset);
    void unmapped(void* address);
    // The poll events of a handle that are there at once; 0 when a poll must
    // wait for its descriptor to turn readable (counted as an empty poll).
    short readyEvents(int fd, short events);

    void setFaults(unsigned faults);
    V4l2EmuState state() const;

private:
    struct Handle
    {
        bool meta = false;
        bool dead = false;      // opened before an unplug
        bool signalled = false; // the eventfd reads as ready
    };

    struct Buffer
    {
        enum class State
        {
            Dequeued,
            Queued,
            Done
        };
        std::size_t offset = 0;
        std::size_t length = 0;
        uint32_t bytesUsed = 0;
        uint32_t sequence = 0;
        bool error = false;
        timeval timestamp{};
        State state = State::Dequeued;
        int mappings = 0;
    };

    struct Mapping
    {
        unsigned generation;
        std::size_t index;
    };

    EmulatedCamera(std::string capturePath, std::string metaPath, std::string card);

    int captureIoctl(int fd, unsigned long request, void* argument, std::unique_lock<std::mutex>& lock);
    int metaIoctl(unsigned long request, void* argument);
    int setFormat(int fd, void* argument);
    int requestBuffers(int fd, void* argument);
    int queueBuffer(int fd, void* argument);
    int dequeueBuffer(int fd, void* argument, std::unique_lock<std::mutex>& lock);
    int streamOn(int fd, void* argument);
    int streamOff(int fd, void* argument, std::unique_lock<std::mutex>& lock);
    bool mayControl(int fd) const;
    void describe(std::size_t index, void* argument) const;
    void stopStreaming(std::unique_lock<std::mutex>& lock);
    void freeBuffers();
    void updateReadiness();
    void produce(uint32_t fourcc, uint32_t width, uint32_t height);
    std::shared_ptr<const FrameSource> sourceFor(uint32_t fourcc, uint32_t width, uint32_t height,
                                                 std::unique_lock<std::mutex>& lock);

    const std::string m_capturePath;
    const std::string m_metaPath;
    const std::string m_card;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<int, Handle> m_handles;
    std::atomic<int> m_handleCount{0};
    unsigned m_faults = 0;

    uint32_t m_fourcc;
    uint32_t m_width;
    uint32_t m_height;
    // The handle that set the format or asked for buffers: the driver lets
    // only it change them until it closes.
    int m_owner = -1;
    std::vector<Buffer> m_buffers;
    unsigned m_generation = 0; // of the buffer set; old mappings outlive it
    int m_memoryFd = -1;
    uint8_t* m_memory = nullptr;
    std::size_t m_memorySize = 0;
    std::deque<std::size_t> m_queued;
    std::deque<std::size_t> m_done;
    bool m_streaming = false;
    bool m_stopProducer = false;
    std::thread m_producer;
    std::map<uint64_t, std::shared_ptr<const FrameSource>> m_sources;
    std::map<void*, Mapping> m_mappings;

    int m_streamOns = 0;
    int m_framesSent = 0;
    int m_emptyPolls = 0;
};

} // namespace v4l2emu
