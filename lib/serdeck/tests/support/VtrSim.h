// Runs tools/vtrsim for a test: a VTR on a fresh pseudo-terminal, steered
// through its control commands.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

class CVtrSim {
public:
    // Starts $VTRSIM with the given options and reads the terminal's path.
    explicit CVtrSim(const std::vector<std::string>& args = {});
    ~CVtrSim();

    CVtrSim(const CVtrSim&) = delete;
    CVtrSim& operator=(const CVtrSim&) = delete;

    bool Running() const { return m_pid > 0; }
    const std::string& Path() const { return m_strPath; }
    // Sends one control command and returns vtrsim's answer line ("ok ...").
    std::string Control(const std::string& command);
    // The tape's time code as vtrsim sees it ("HH:MM:SS:FF").
    std::string Timecode();
    // Ends vtrsim at once, as a pulled cable or a crashed deck would.
    void Kill();

private:
    std::string ReadLine(int timeoutMs);

    pid_t m_pid = -1;
    int m_toSim = -1;
    int m_fromSim = -1;
    std::string m_strPath;
    std::string m_buffer;
};
