#include "VtrSim.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

CVtrSim::CVtrSim(const std::vector<std::string>& args)
{
    const char* program = std::getenv("VTRSIM");
    if (!program)
        throw std::runtime_error("VTRSIM is not set");
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::vector<std::string> words = {program, "--exit-with-parent"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const int rc = posix_spawn(&m_pid, program, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    m_toSim = in[1];
    m_fromSim = out[0];
    if (rc != 0) {
        m_pid = -1;
        throw std::runtime_error(std::string("cannot start vtrsim: ") + std::strerror(rc));
    }
    m_strPath = ReadLine(5000);
    if (m_strPath.rfind("/dev/", 0) != 0)
        throw std::runtime_error("vtrsim printed no terminal path: " + m_strPath);
}

CVtrSim::~CVtrSim()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
    if (m_toSim >= 0)
        ::close(m_toSim);
    if (m_fromSim >= 0)
        ::close(m_fromSim);
}

void CVtrSim::Kill()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
}

std::string CVtrSim::Control(const std::string& command)
{
    const std::string line = command + "\n";
    if (::write(m_toSim, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        return "error write failed";
    return ReadLine(5000);
}

std::string CVtrSim::Timecode()
{
    // "ok state <mode> HH:MM:SS:FF frame=N"
    const std::string answer = Control("state");
    const auto first = answer.find(' ', 9);
    return first == std::string::npos ? std::string() : answer.substr(first + 1, 11);
}

std::string CVtrSim::ReadLine(int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (const auto eol = m_buffer.find('\n'); eol != std::string::npos) {
            std::string line = m_buffer.substr(0, eol);
            m_buffer.erase(0, eol + 1);
            return line;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return {};
        pollfd pfd{m_fromSim, POLLIN, 0};
        if (::poll(&pfd, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char chunk[256];
        const ssize_t n = ::read(m_fromSim, chunk, sizeof chunk);
        if (n <= 0)
            return {};
        m_buffer.append(chunk, static_cast<size_t>(n));
    }
}
