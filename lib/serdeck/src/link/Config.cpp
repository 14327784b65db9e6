#include "link/Config.h"

#include "Serdeck.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <sys/stat.h>
#include <vector>

namespace serdeck {

namespace {

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string Trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::optional<std::string> Environment(const std::string& strName)
{
    const char* value = std::getenv(strName.c_str());
    if (!value || !*value)
        return std::nullopt;
    return std::string(value);
}

std::optional<std::string> Setting(const std::string& strEnvironment, const std::string& strKey)
{
    if (auto value = Environment(strEnvironment))
        return value;
    return ReadConfigValue(strKey);
}

} // namespace

std::string ConfigFilePath()
{
    std::string base;
    if (auto xdg = Environment("XDG_CONFIG_HOME"); xdg && (*xdg)[0] == '/')
        base = *xdg;
    else if (auto home = Environment("HOME"))
        base = *home + "/.config";
    else
        return {};
    return base + "/PELMORA/Serdeck.conf";
}

std::optional<std::string> ReadConfigValue(const std::string& strKey)
{
    const std::string path = ConfigFilePath();
    if (path.empty())
        return std::nullopt;
    std::ifstream file(path);
    if (!file)
        return std::nullopt;
    const std::string wanted = Lower(strKey);
    std::optional<std::string> found;
    std::string line;
    while (std::getline(file, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == '#' || line[0] == ';' || line[0] == '[')
            continue;
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        if (Lower(Trim(line.substr(0, eq))) == wanted)
            found = Trim(line.substr(eq + 1)); // the last one wins
    }
    return found;
}

std::string DevicePathOfPort(int nPort, int* pnSource)
{
    const std::string name = "COM" + std::to_string(nPort);
    int nSource = CPL_PORT_DEFAULT;
    std::string strPath = "/dev/ttyS" + std::to_string(nPort - 1);
    if (auto path = Environment("SERDECK_" + name)) {
        nSource = CPL_PORT_ENVIRONMENT;
        strPath = *path;
    } else if (auto configured = ReadConfigValue(name); configured && !configured->empty()) {
        nSource = CPL_PORT_CONFIG;
        strPath = *configured;
    }
    if (pnSource)
        *pnSource = nSource;
    return strPath;
}

bool WriteConfigValue(const std::string& strKey, const std::string& strValue)
{
    const std::string path = ConfigFilePath();
    if (path.empty())
        return false;
    const std::string folder = path.substr(0, path.rfind('/'));
    // $XDG_CONFIG_HOME/PELMORA: made as needed, private like the rest.
    const std::string parent = folder.substr(0, folder.rfind('/'));
    ::mkdir(parent.c_str(), 0700);
    ::mkdir(folder.c_str(), 0700);

    std::vector<std::string> lines;
    {
        std::ifstream file(path);
        for (std::string line; std::getline(file, line);)
            lines.push_back(line);
    }
    const std::string wanted = Lower(strKey);
    bool bWritten = false;
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        const std::string trimmed = Trim(line);
        const auto eq = trimmed.find('=');
        const bool bComment = trimmed.empty() || trimmed[0] == '#' || trimmed[0] == ';' || trimmed[0] == '[';
        if (!bComment && eq != std::string::npos && Lower(Trim(trimmed.substr(0, eq))) == wanted) {
            // The first one becomes the new value; later ones (which would
            // win when read) go.
            if (!bWritten && !strValue.empty())
                out.push_back(strKey + "=" + strValue);
            bWritten = true;
            continue;
        }
        out.push_back(line);
    }
    if (!bWritten && !strValue.empty())
        out.push_back(strKey + "=" + strValue);

    const std::string temp = path + ".new";
    {
        std::ofstream file(temp, std::ios::trunc);
        if (!file)
            return false;
        for (const std::string& line : out)
            file << line << '\n';
        file.flush();
        if (!file) {
            std::remove(temp.c_str());
            return false;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

int64_t ParseTimecode(const std::string& strText, int nFps)
{
    std::vector<int64_t> fields;
    int64_t value = -1;
    for (const char c : strText) {
        if (std::isdigit(static_cast<unsigned char>(c))) {
            value = (value < 0 ? 0 : value * 10) + (c - '0');
            if (value > 1000000)
                return -1;
        } else if (value >= 0) {
            fields.push_back(value);
            value = -1;
        }
    }
    if (value >= 0)
        fields.push_back(value);
    if (fields.size() != 4 || fields[0] > 23 || fields[1] > 59 || fields[2] > 59 || fields[3] >= nFps)
        return -1;
    return ((fields[0] * 60 + fields[1]) * 60 + fields[2]) * nFps + fields[3];
}

TapeConfig VirtualTapeConfig()
{
    TapeConfig config;
    if (auto fps = Setting("SERDECK_VIRTUAL_FPS", "VirtualFps"); fps && Trim(*fps) == "25")
        config.nFps = 25;
    if (auto start = Setting("SERDECK_VIRTUAL_START", "VirtualStart")) {
        const int64_t frames = ParseTimecode(*start, config.nFps);
        if (frames >= 0)
            config.nStartTimecode = frames;
    }
    return config;
}

} // namespace serdeck
