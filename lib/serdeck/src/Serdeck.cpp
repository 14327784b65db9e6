// The C entry points: argument checks, the instance, and no exception across
// the boundary.
#include "Serdeck.h"

#include "Instance.h"
#include "link/Config.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <new>

using namespace serdeck;

namespace {

struct DeckTypeEntry {
    int32_t nType;
    const char* pszName;
};

constexpr DeckTypeEntry kDeckTypes[] = {
    {CPL_DECK_NINE_PIN, "VTR on an RS-422 line (9-pin)"},
    {CPL_DECK_VIRTUAL, "Virtual VTR (built in)"},
};

// Shuttle steps of deck type 1, in multiples of play speed.
constexpr double kShuttleSteps[] = {0.1, 0.25, 0.5, 1.0, 3.0, 5.0, 10.0, 15.0, 24.0};
constexpr int32_t kMaxSixteenths = 384;

// Runs fn for a valid instance; a failure, never an exception, otherwise.
template <typename Fn>
int32_t WithInstance(int32_t nInstance, Fn&& fn)
{
    CInstance* pInstance = nullptr;
    try {
        pInstance = CLibrary::Get().Instance(nInstance);
        if (!pInstance)
            return 0;
        return fn(*pInstance) ? 1 : 0;
    } catch (const std::bad_alloc&) {
        if (pInstance)
            pInstance->ReportError(CPL_ERR_MEMORY, 0, "Out of memory.");
        return 0;
    } catch (...) {
        return 0;
    }
}

template <typename Fn>
int32_t WithLink(int32_t nInstance, Fn&& fn)
{
    return WithInstance(nInstance, [&](CInstance& instance) {
        auto pLink = instance.Link();
        return pLink && fn(*pLink, instance);
    });
}

int32_t Motion(int32_t nInstance, DeckMotion motion)
{
    return WithLink(nInstance, [&](CDeckLink& link, CInstance&) { return link.Command(motion); });
}

// The 9-pin speed byte N of a speed given in the deck type's unit:
// 10^(N/32 - 2) times play speed.
bool SpeedData(int32_t nDeckType, int32_t nSpeed, uint8_t& nData)
{
    double dSpeed = 0.0;
    if (nDeckType == CPL_DECK_NINE_PIN) {
        if (nSpeed < 1 || nSpeed > static_cast<int32_t>(std::size(kShuttleSteps)))
            return false;
        dSpeed = kShuttleSteps[nSpeed - 1];
    } else {
        if (nSpeed < 1 || nSpeed > kMaxSixteenths)
            return false;
        dSpeed = nSpeed / 16.0;
    }
    const long n = std::lround(32.0 * (std::log10(dSpeed) + 2.0));
    nData = static_cast<uint8_t>(std::clamp(n, 1L, 255L));
    return true;
}

int32_t Shuttle(int32_t nInstance, int32_t nSpeed, DeckMotion motion)
{
    return WithLink(nInstance, [&](CDeckLink& link, CInstance& instance) {
        uint8_t nData = 0;
        if (!SpeedData(instance.DeckType(), nSpeed, nData)) {
            instance.ReportError(CPL_ERR_PARAMETER, nSpeed,
                                 "Speed " + std::to_string(nSpeed) + " is outside the range of this deck type.");
            return false;
        }
        return link.Command(motion, nData);
    });
}

} // namespace

extern "C" {

SERDECK_API int32_t CPL_SetCallback(int32_t instance, CplStatusCallback status, CplErrorCallback error)
{
    return WithInstance(instance, [&](CInstance& i) {
        i.SetCallbacks(status, error);
        return true;
    });
}

SERDECK_API int32_t CPL_Initialize(int32_t instance, int32_t deckType)
{
    return WithInstance(instance, [&](CInstance& i) { return i.Initialize(deckType); });
}

SERDECK_API int32_t CPL_OpenConnection(int32_t instance, int32_t comPort)
{
    return WithInstance(instance, [&](CInstance& i) { return i.OpenConnection(comPort); });
}

SERDECK_API int32_t CPL_CloseConnection(int32_t instance)
{
    return WithInstance(instance, [](CInstance& i) { return i.CloseConnection(); });
}

SERDECK_API int32_t CPL_Terminate(int32_t instance)
{
    return WithInstance(instance, [](CInstance& i) { return i.Terminate(); });
}

SERDECK_API int32_t CPL_GetConfig(int32_t instance, int32_t* index, int32_t* type, char* name)
{
    return WithInstance(instance, [&](CInstance&) {
        if (!index)
            return false;
        const auto nCount = static_cast<int32_t>(std::size(kDeckTypes));
        if (*index == 0) {
            *index = nCount;
            return true;
        }
        if (*index < 1 || *index > nCount)
            return false;
        const DeckTypeEntry& entry = kDeckTypes[*index - 1];
        if (type)
            *type = entry.nType;
        if (name) {
            std::strncpy(name, entry.pszName, CPL_CONFIG_NAME_BYTES - 1);
            name[CPL_CONFIG_NAME_BYTES - 1] = '\0';
        }
        return true;
    });
}

SERDECK_API int32_t CPL_Play(int32_t instance) { return Motion(instance, DeckMotion::Play); }
SERDECK_API int32_t CPL_Stop(int32_t instance) { return Motion(instance, DeckMotion::Stop); }
SERDECK_API int32_t CPL_Pause(int32_t instance) { return Motion(instance, DeckMotion::Still); }
SERDECK_API int32_t CPL_Rewind(int32_t instance) { return Motion(instance, DeckMotion::Rewind); }
SERDECK_API int32_t CPL_FastForward(int32_t instance) { return Motion(instance, DeckMotion::FastForward); }
SERDECK_API int32_t CPL_ForwardFrame(int32_t instance) { return Motion(instance, DeckMotion::StepForward); }
SERDECK_API int32_t CPL_BackwardFrame(int32_t instance) { return Motion(instance, DeckMotion::StepReverse); }

SERDECK_API int32_t CPL_Forward(int32_t instance, int32_t speed)
{
    return Shuttle(instance, speed, DeckMotion::ShuttleForward);
}

SERDECK_API int32_t CPL_Reverse(int32_t instance, int32_t speed)
{
    return Shuttle(instance, speed, DeckMotion::ShuttleReverse);
}

SERDECK_API int32_t CPL_GetStatus(int32_t instance, int32_t* status)
{
    return WithLink(instance, [&](CDeckLink& link, CInstance&) { return status && link.GetStatus(*status); });
}

SERDECK_API int32_t CPL_GetTimecode(int32_t instance, CplTimecode* timecode)
{
    return WithLink(instance, [&](CDeckLink& link, CInstance&) { return timecode && link.GetTimecode(*timecode); });
}

SERDECK_API int32_t CPL_Seek(int32_t instance, int32_t packedTimecode)
{
    const auto packed = static_cast<uint32_t>(packedTimecode);
    return WithLink(instance, [&](CDeckLink& link, CInstance&) {
        return link.Seek(static_cast<int>(packed & 0xFF), static_cast<int>((packed >> 8) & 0xFF),
                         static_cast<int>((packed >> 16) & 0xFF), static_cast<int>(packed >> 24));
    });
}

SERDECK_API int32_t CPL_CanCommand(int32_t instance, int32_t command)
{
    return WithLink(instance, [&](CDeckLink& link, CInstance&) { return link.CanCommand(command); });
}

SERDECK_API int32_t CPL_GetPortDevice(int32_t instance, int32_t comPort, char* path, int32_t* source)
{
    return WithInstance(instance, [&](CInstance&) {
        if (comPort < CPL_PORT_MIN || comPort > CPL_PORT_MAX)
            return false;
        int nSource = CPL_PORT_DEFAULT;
        const std::string strPath = DevicePathOfPort(comPort, &nSource);
        if (path) {
            const size_t n = std::min(strPath.size(), size_t{CPL_TEXT_BYTES - 1});
            std::memcpy(path, strPath.data(), n);
            path[n] = '\0';
        }
        if (source)
            *source = nSource;
        return true;
    });
}

SERDECK_API int32_t CPL_SetPortDevice(int32_t instance, int32_t comPort, const char* path)
{
    return WithInstance(instance, [&](CInstance&) {
        if (comPort < CPL_PORT_MIN || comPort > CPL_PORT_MAX || !path)
            return false;
        const std::string strPath = path;
        if (strPath.size() >= CPL_TEXT_BYTES || strPath.find_first_of("\r\n") != std::string::npos
            || (!strPath.empty() && strPath[0] != '/'))
            return false;
        return WriteConfigValue("COM" + std::to_string(comPort), strPath);
    });
}

SERDECK_API int32_t CPL_GetDeckInfo(int32_t instance, CplDeckInfo* info)
{
    return WithInstance(instance, [&](CInstance& i) {
        if (!info)
            return false;
        i.FillInfo(*info);
        return true;
    });
}

} // extern "C"
