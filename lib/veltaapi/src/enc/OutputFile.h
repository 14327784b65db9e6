// OutputFile - one file a recording writes, with what a recorder needs
// beyond plain writing:
//   - an AVIOContext for libavformat;
//   - checkpoints: Checkpoint() marks the end of a complete stretch (a GOP).
//     What is written waits in memory until the next checkpoint writes it
//     out, so the file on disk always ends at a clean end: a killed process
//     leaves a file that plays to its last whole GOP, and a full disk can be
//     cut back to one;
//   - a disk budget shared by the files of one recording (the simulated full
//     disk); a real ENOSPC is treated the same way;
//   - a file that takes its name only when it holds something worth
//     keeping: it is made unnamed (or under a hidden name) in the target's
//     folder and Commit() moves it over the target, so a recording that
//     fails early destroys no earlier file of that name.
#pragma once

#include "enc/AvPtr.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velta {

class DiskBudget {
public:
    explicit DiskBudget(std::optional<int64_t> bytes) : m_limit(bytes) {}
    // False when the bytes do not fit any more.
    bool Take(int64_t bytes);
    void Give(int64_t bytes);

private:
    std::optional<int64_t> m_limit;
    std::atomic<int64_t> m_used{0};
};

class OutputFile {
public:
    enum class Failure { None, DiskFull, WriteError };

    OutputFile(std::string path, std::shared_ptr<DiskBudget> budget);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Makes the file, not yet under its name. False when it cannot be made
    // (no folder, or the name is taken by anything but a regular file).
    bool Create();
    // Puts the file under its name, replacing what was there (through a
    // symbolic link: the file it leads to); once. False, with a failure
    // set, when it cannot.
    bool Commit();
    bool Committed() const { return m_committed; }
    const std::string& Path() const { return m_path; }
    AVIOContext* Io() { return m_io; }

    // Takes libavformat's buffer into the file's memory; false once writing
    // has failed.
    bool Flush();
    // Flush, write everything out and remember the length as a clean end.
    bool Checkpoint();
    Failure GetFailure() const { return m_failure; }

    // After a failure: cuts the file back to the last checkpoint and appends
    // `tail` (an end code) when it fits. Nothing more is written afterwards.
    void CutToCheckpoint(const uint8_t* tail, int tailSize);
    // After a failure: cuts the file to `length` bytes (when shorter than it
    // is); nothing more is written afterwards.
    void CutTo(int64_t length);
    // Overwrites bytes inside the file (headers that carry sizes); does not
    // move the write position.
    bool Patch(int64_t offset, const void* data, int size);
    // Written so far, on disk or waiting for the checkpoint.
    int64_t Length() const { return m_length; }
    // Closes the file; one never committed disappears.
    void Close();

private:
    static int WritePacket(void* opaque, uint8_t* buf, int size);
    static int64_t Seek(void* opaque, int64_t offset, int whence);
    int Write(const uint8_t* buf, int size);
    bool WriteAt(const uint8_t* data, int64_t size, int64_t offset);
    bool WritePending();
    void DropPending();

    bool Refused(const std::string& path) const;
    std::string HiddenName() const;

    std::string m_path;
    std::string m_target;     // m_path, or the file its link leads to
    std::string m_hiddenName; // the file's name until committed, if it has one
    bool m_committed = false;
    std::shared_ptr<DiskBudget> m_budget;
    int m_fd = -1;
    AVIOContext* m_io = nullptr;
    int64_t m_position = 0;
    int64_t m_length = 0; // m_onDisk, then m_pending
    int64_t m_onDisk = 0;
    std::vector<uint8_t> m_pending;
    int64_t m_checkpoint = 0;
    Failure m_failure = Failure::None;
};

} // namespace velta
